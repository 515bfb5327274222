#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "behaviour/program.h"
#include "behaviour/window_definition.h"
#include "check/share_check.h"
#include "common/codepage.h"
#include "search/results_fill.h"
#include "search/search_command.h"
#include "tests/behaviour/recording_window.h"
#include "tests/support/scripted_server.h"
#include "tests/support/search_replies.h"

namespace orvane::test {

// The GBK bytes of a UTF-8 literal, so that the program's texts can be written in Chinese.
inline std::string gbk(std::string_view utf8) { return utf8_to_gbk(utf8); }

// A loopback address where nothing listens: every fetch from it fails at once.
inline const std::string kNobodyListens = "http://127.0.0.1:1";

// The program on a recording window, with one scripted loopback server as both hosts. The
// server notes every request it reads in the window's log ("GET /s/?kw=%61%62") before it
// answers, so the fetches take their places among the window's changes.
struct ProgramFixture {
  RecordingWindow window;  // outlives the server, whose threads note into it
  ScriptedServer server;
  Program program{window, Endpoints{server.base_url(), server.base_url()}};

  ProgramFixture() { server.set_default(noted(Reply::status(404, "Not Found"))); }

  void serve(const std::string& path, Script reply) { server.on(path, noted(std::move(reply))); }
  void serve(const std::string& path, ScriptedServer::Handler handler) {
    server.on(path, [this, handler](const Request& request) {
      window.note("GET " + request.target);
      return handler(request);
    });
  }
  void serve_default(Script reply) { server.set_default(noted(std::move(reply))); }

  // What the user does, delivered the way a front end delivers it: a disabled button
  // takes no click, a hidden list no double-click.
  // Each runs what the window definition wires to that event.
  void press_enter() { run_action(program, events_of(Control::KeywordBox).enter); }
  void click_search() {
    if (window.search_enabled()) run_action(program, events_of(Control::SearchButton).click);
  }
  void click_check() {
    if (window.state().check_enabled) run_action(program, events_of(Control::CheckButton).click);
  }
  void double_click_list() {
    if (window.results_visible()) run_action(program, events_of(Control::ResultsList).double_click);
  }
  static const ControlEvents& events_of(Control id) { return control_definition(id).on; }

  // Rows as a search leaves them (share ids only, list shown), not logged.
  void add_rows(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
      std::vector<std::string> row(7);
      row[6] = id;
      window.edit().rows.push_back(row);
    }
    window.edit().results_visible = true;
  }

  // The targets of the requests whose path is `path`, in order.
  std::vector<std::string> targets_of(const std::string& path) const {
    std::vector<std::string> found;
    for (const Request& request : server.requests())
      if (request.path() == path) found.push_back(request.target);
    return found;
  }

  // The web host with `path`, as the program writes addresses.
  std::string web(const std::string& path) const { return server.base_url() + path; }

 private:
  ScriptedServer::Handler noted(Script reply) {
    return [this, reply](const Request& request) {
      window.note("GET " + request.target);
      return reply;
    };
  }
};

}  // namespace orvane::test
