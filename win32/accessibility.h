#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "behaviour/window_definition.h"

struct IAccPropServices;

// What screen readers announce of each control, through what Windows itself offers. oleacc's
// standard proxies name a window by its text, and an edit box by the label just above it in
// the stacking; IAccPropServices annotates them with our roles, names, descriptions and values,
// and a caption that changes is a polite live region. Where the annotation service is missing
// (Wine answers E_NOTIMPL) the window texts still name every control.
//
// The annotation service (oleacc and what it pulls in, about 0.35 MiB) is opened only when a
// client first asks a watched window for its accessible object (WM_GETOBJECT), or at once when
// a screen reader is running; until then the annotations are kept here and given to it then.

namespace orvane::win32 {

class Accessibility {
 public:
  Accessibility();
  ~Accessibility();
  Accessibility(const Accessibility&) = delete;
  Accessibility& operator=(const Accessibility&) = delete;

  // The text a control without a caption of its own carries as its window text: its name.
  static std::wstring window_text(const ControlDefinition& def);

  // Opens the service when a client first asks `window` for its accessible object; every
  // described control is watched.
  void watch(HWND window);
  // The role, name and description of a control as created.
  void describe(HWND control, const ControlDefinition& def);
  // A picture box: described by the picture it shows.
  void describe_picture(HWND box, const ControlDefinition& def, std::optional<Picture> picture);
  // A link: its address as its description and value.
  void describe_link(HWND link, const std::string& address);
  // A control whose caption is read out as it changes; announce() after each change.
  void make_live(HWND control);
  void announce(HWND control);
  // Annotations are kept by window handle: dropped before the control goes.
  void forget(HWND control);

  // Whether the annotation service has been asked for (a client has come, or a screen reader
  // runs).
  bool opened() const { return m_opened; }

 private:
  struct Annotations {
    std::optional<std::wstring> name, description, value;
    long role = 0;
    bool live = false;
  };

  void open();
  void apply(HWND control, const Annotations& annotations);
  static LRESULT CALLBACK watch_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                     UINT_PTR id, DWORD_PTR self);

  std::map<HWND, Annotations> m_annotations;
  std::vector<HWND> m_watched;
  IAccPropServices* m_services = nullptr;
  bool m_opened = false;
};

}  // namespace orvane::win32
