#include "common/program_text.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "common/codepage.h"

namespace orvane {

const std::string& gbk_text(std::string_view utf8) {
  // Function-local, so a text asked for during static initialisation finds it built. A map's
  // nodes never move: every reference handed out stays valid.
  static std::mutex mutex;
  static std::map<std::string, std::string, std::less<>> converted;
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = converted.find(utf8);
  if (it == converted.end()) it = converted.emplace(std::string(utf8), utf8_to_gbk(utf8)).first;
  return it->second;
}

}  // namespace orvane
