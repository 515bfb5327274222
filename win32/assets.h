#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

// The program's pictures, decoded through WIC from the exe's resources into bitmaps ready
// to draw. An animation's frames are composed on white, each with its delay.

namespace orvane::win32 {

struct Frame {
  HBITMAP bitmap = nullptr;
  int delay_ms = 0;
};

class DecodedPicture {
 public:
  DecodedPicture() = default;
  ~DecodedPicture();
  DecodedPicture(const DecodedPicture&) = delete;
  DecodedPicture& operator=(const DecodedPicture&) = delete;

  int width = 0;  // pixels of the file
  int height = 0;
  int density = 1;  // pixels of the file per logical pixel: 2 for the @2x files
  std::vector<Frame> frames;

  // Its size on a screen of `dpi`.
  int device_width(int dpi) const;
  int device_height(int dpi) const;
};

// The screen's pixels per inch at start-up, read once (96 is 100 %).
int screen_dpi();

// The picture of `file` in assets/ for a scale of `dpi`, from the file the window
// definition's picture_file_at_scale picks; null when it cannot be decoded. COM must be
// initialised on the calling thread.
std::shared_ptr<const DecodedPicture> load_picture(std::string_view file, int dpi);

// The exe's resource name of a file in assets/: resource names take no "@".
std::wstring picture_resource_name(std::string_view file);

// Draws `bitmap` (of `source_width` x `source_height`) into the rectangle given.
void draw_bitmap(HDC dc, HBITMAP bitmap, int source_width, int source_height, int left, int top,
                 int width, int height);

}  // namespace orvane::win32
