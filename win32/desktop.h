#pragma once

#include <string>

#include <windows.h>

#include "behaviour/desktop.h"

namespace orvane::win32 {

// The clipboard and the save dialog on Win32: CF_UNICODETEXT with CR LF line ends, and the
// common Save As dialog, owned by the main window, which asks before replacing a file.
class WindowsDesktop final : public Desktop {
 public:
  explicit WindowsDesktop(HWND owner) : m_owner(owner) {}

  bool copy_text(const std::string& text) override;
  std::string choose_save_path(const SaveDialog& dialog) override;

 private:
  HWND m_owner;
};

}  // namespace orvane::win32
