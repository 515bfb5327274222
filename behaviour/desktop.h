#pragma once

#include <string>

// What the list's commands need of the desktop beside the window: the clipboard and the
// choice of a file to save into. Each front end supplies one on its platform's own
// clipboard and save dialog; the behaviour's tests record instead.

namespace orvane {

// What a save dialog offers, said once for every front end. Texts are GBK.
struct SaveDialog {
  std::string title;
  std::string suggested_name;
  std::string file_type;  // the name of the one type offered, such as "CSV 文件"
  std::string extension;  // that type's, without the dot; added to a name typed without one
  std::string all_files;  // the name of the choice that shows every file
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Replaces the clipboard's contents with `text` (GBK; lines end in "\n") as plain text
  // and nothing else. False when the clipboard could not be taken.
  virtual bool copy_text(const std::string& text) = 0;

  // The platform's save dialog as `dialog` describes it; replacing an existing file takes the
  // platform's usual confirmation. The chosen file's path in UTF-8; empty when the user
  // cancelled.
  virtual std::string choose_save_path(const SaveDialog& dialog) = 0;
};

}  // namespace orvane
