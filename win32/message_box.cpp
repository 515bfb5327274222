/*
 * Shows a GBK message by converting both it and the definition's message title to UTF-16 for
 * MessageBoxW.
 */
#include "win32/message_box.h"

#include <windows.h>

#include "behaviour/window_definition.h"
#include "win32/text.h"

namespace orvane::win32 {

void show_message(const std::string& gbk_text) {
  MessageBoxW(nullptr, to_wide(gbk_text).c_str(),
              to_wide(main_window_definition().message_title).c_str(), MB_OK | MB_TASKMODAL);
}

}  // namespace orvane::win32
