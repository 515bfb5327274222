/*
 * Decodes pictures stored as RCDATA resources in the executable into GDI bitmaps, using WIC.
 * load_picture() picks the file for the screen's scale, maps its name to a resource name, and
 * decode() reads the bytes through a WIC memory stream. A GIF is composed frame by frame onto a
 * white canvas as its disposal codes direct, and each frame becomes its own 32-bit DIB with a
 * delay. Any other format gives one 24-bit DIB, replaced by an 8-bit indexed DIB when it has at
 * most 256 colours. DecodedPicture owns the bitmaps and deletes them, and scales its size by dpi
 * over 96 times its density.
 */
#include "win32/assets.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <wincodec.h>

#include "behaviour/window_definition.h"
#include "common/colour_table.h"

namespace orvane::win32 {

namespace {

// Opaque white: the ground a GIF canvas starts on and the colour that disposal 2 restores.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;  // BGRA

// A minimal owner that releases its interface at scope exit. Copying is deleted, so no interface
// is released twice.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p != nullptr) p->Release();
  }
  // Does not release a pointer already held, so it is only used on an empty ComPtr.
  T** out() { return &p; }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

struct Bytes {
  const BYTE* data = nullptr;
  DWORD size = 0;
};

// Looks in the process's executable (a null module handle). An empty Bytes for a missing resource
// makes decode() return null.
Bytes resource_bytes(const std::wstring& name) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return {};
  return {static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(module, found)};
}

// A number from a metadata reader (GIF fields are 1- or 2-byte unsigned), or `fallback`.
int read_number(IWICMetadataQueryReader* reader, const wchar_t* name, int fallback) {
  if (reader == nullptr) return fallback;
  PROPVARIANT value;
  PropVariantInit(&value);
  int result = fallback;
  if (SUCCEEDED(reader->GetMetadataByName(name, &value))) {
    if (value.vt == VT_UI1) result = value.bVal;
    if (value.vt == VT_UI2) result = value.uiVal;
  }
  // Frees whatever GetMetadataByName allocated, even when its type was neither VT_UI1 nor VT_UI2.
  PropVariantClear(&value);
  return result;
}

// Converts a frame to 32-bit BGRA rows of width * 4 bytes; fails for a zero-sized frame.
bool frame_pixels(IWICImagingFactory* factory, IWICBitmapSource* frame, UINT& width, UINT& height,
                  std::vector<std::uint32_t>& pixels) {
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) {
    return false;
  }
  // Sized to exactly width * height pixels, so a stride of width * 4 fills it with no padding.
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  return SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                         reinterpret_cast<BYTE*>(pixels.data())));
}

// A top-down DIB section of `bits_per_pixel` (24 or 32); `bits` gets its pixels.
HBITMAP make_dib(int width, int height, WORD bits_per_pixel, void*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bits_per_pixel;
  info.bmiHeader.biCompression = BI_RGB;
  bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

HBITMAP make_bitmap(const std::vector<std::uint32_t>& pixels, int width, int height) {
  void* bits = nullptr;
  HBITMAP bitmap = make_dib(width, height, 32, bits);
  // A 32-bit row is always a multiple of 4 bytes, so the canvas is the DIB's exact layout and one
  // memcpy fills it.
  if (bitmap != nullptr) std::memcpy(bits, pixels.data(), pixels.size() * 4);
  return bitmap;
}

// The 24-bit pixels given again as an 8-bit DIB with a colour table, when they have at most
// 256 colours (common/colour_table.h); null otherwise. The window's background then holds
// 0.45 MiB instead of 1.3 MiB (at 200 %, 1.8 instead of 5.4).
HBITMAP with_colour_table(const BYTE* pixels, int width, int height) {
  // 8-bit DIB rows end on 4 bytes: a width of 850 gives 852. The 24-bit source stride below gives
  // 850 * 3 = 2550, rounded to 2552.
  const std::size_t out_stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  std::vector<BYTE> indices(out_stride * static_cast<std::size_t>(height));
  const auto colours = index_colours(pixels, width, height,
                                     (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3},
                                     indices.data(), out_stride);
  if (!colours) return nullptr;
  // The header followed by a 256-entry table is laid out as a BITMAPINFO with a longer bmiColors.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD table[256];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  info.header.biHeight = -height;  // top row first
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  // Tells GDI how many table entries are in use.
  info.header.biClrUsed = static_cast<DWORD>(colours->size());
  for (std::size_t i = 0; i < colours->size(); ++i) {
    const std::uint32_t bgr = (*colours)[i];
    // The lowest byte of each colour is blue, matching RGBQUAD's blue, green, red order.
    info.table[i] = {static_cast<BYTE>(bgr), static_cast<BYTE>(bgr >> 8),
                     static_cast<BYTE>(bgr >> 16), 0};
  }
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info),
                                    DIB_RGB_COLORS, &bits, nullptr, 0);
  // The indices were written with the DIB's own stride, so they are copied in one piece.
  if (bitmap != nullptr) std::memcpy(bits, indices.data(), indices.size());
  return bitmap;
}

// A still picture straight into a 24-bit DIB: a JPEG has no alpha, and a fourth byte per
// pixel would cost the window's 850 x 550 background 0.45 MiB (1.8 MiB from the 2x file).
HBITMAP still_bitmap(IWICImagingFactory* factory, IWICBitmapSource* frame, int& width,
                     int& height) {
  ComPtr<IWICFormatConverter> converter;
  UINT found_width = 0, found_height = 0;
  // The 0x7FFF limit keeps stride * height within UINT: the widest row is 98304 bytes, and 98304 *
  // 32767 is about 3.2e9, below 2^32.
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&found_width, &found_height)) || found_width == 0 ||
      found_height == 0 || found_width > 0x7FFF || found_height > 0x7FFF) {
    return nullptr;
  }
  width = static_cast<int>(found_width);
  height = static_cast<int>(found_height);
  // A width of 850 gives 2550 bytes, rounded up to 2552.
  const UINT stride = (found_width * 3 + 3) & ~3u;  // DIB rows end on 4 bytes
  void* bits = nullptr;
  HBITMAP bitmap = make_dib(width, height, 24, bits);
  if (bitmap != nullptr && FAILED(converter->CopyPixels(nullptr, stride, stride * found_height,
                                                        static_cast<BYTE*>(bits)))) {
    DeleteObject(bitmap);
    return nullptr;
  }
  if (bitmap == nullptr) return nullptr;
  // The indexed copy is built from the 24-bit DIB's own bits; when it succeeds, the 24-bit bitmap
  // is freed.
  if (HBITMAP indexed = with_colour_table(static_cast<const BYTE*>(bits), width, height)) {
    DeleteObject(bitmap);
    return indexed;
  }
  return bitmap;
}

void fill(std::vector<std::uint32_t>& canvas, int canvas_width, int canvas_height, int left,
          int top, int width, int height, std::uint32_t color) {
  // Clips the rectangle to the canvas, so offsets that are negative or run past the edge are
  // skipped.
  for (int y = std::max(top, 0); y < std::min(top + height, canvas_height); ++y)
    for (int x = std::max(left, 0); x < std::min(left + width, canvas_width); ++x)
      canvas[static_cast<std::size_t>(y) * canvas_width + x] = color;
}

// Every frame drawn over what the ones before left, as a GIF's disposal says: 2 gives the
// frame's area back to the ground (white), 3 restores what was under it.
bool compose_frames(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, UINT count,
                    DecodedPicture& picture) {
  ComPtr<IWICMetadataQueryReader> global;
  decoder->GetMetadataQueryReader(global.out());
  // The logical screen size; a missing field gives 0, and the first frame's size plus its offset
  // is used instead.
  int width = read_number(global.p, L"/logscrdesc/Width", 0);
  int height = read_number(global.p, L"/logscrdesc/Height", 0);
  std::vector<std::uint32_t> canvas;
  std::vector<std::uint32_t> saved;
  int last_disposal = 0, last_left = 0, last_top = 0, last_width = 0, last_height = 0;
  for (UINT index = 0; index < count; ++index) {
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(index, frame.out()))) return false;
    ComPtr<IWICMetadataQueryReader> meta;
    frame->GetMetadataQueryReader(meta.out());
    UINT frame_width = 0, frame_height = 0;
    std::vector<std::uint32_t> pixels;
    if (!frame_pixels(factory, frame.p, frame_width, frame_height, pixels)) return false;
    const int left = read_number(meta.p, L"/imgdesc/Left", 0);
    const int top = read_number(meta.p, L"/imgdesc/Top", 0);
    if (index == 0) {
      if (width <= 0 || height <= 0) {
        width = static_cast<int>(frame_width) + left;
        height = static_cast<int>(frame_height) + top;
      }
      canvas.assign(static_cast<std::size_t>(width) * height, kWhite);
    } else if (last_disposal == 2) {
      fill(canvas, width, height, last_left, last_top, last_width, last_height, kWhite);
    } else if (last_disposal == 3 && !saved.empty()) {
      canvas = saved;
    }
    const int disposal = read_number(meta.p, L"/grctlext/Disposal", 0);
    // Saved before this frame is drawn, so the next frame restores what lay under this one.
    if (disposal == 3) saved = canvas;
    for (UINT y = 0; y < frame_height; ++y) {
      const int cy = top + static_cast<int>(y);
      if (cy < 0 || cy >= height) continue;
      for (UINT x = 0; x < frame_width; ++x) {
        const int cx = left + static_cast<int>(x);
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * frame_width + x];
        // A GIF pixel is either see-through or not.
        if (cx < 0 || cx >= width || (pixel >> 24) < 0x80) continue;
        canvas[static_cast<std::size_t>(cy) * width + cx] = pixel | 0xFF000000;
      }
    }
    // 1/100 s; browsers show a zero delay as 100 ms, and so do we.
    const int delay = read_number(meta.p, L"/grctlext/Delay", 0) * 10;
    // Each frame gets its own bitmap, a copy of the canvas at that point, while the canvas carries
    // on to the next frame.
    picture.frames.push_back({make_bitmap(canvas, width, height), delay > 0 ? delay : 100});
    last_disposal = disposal;
    last_left = left;
    last_top = top;
    last_width = static_cast<int>(frame_width);
    last_height = static_cast<int>(frame_height);
  }
  picture.width = width;
  picture.height = height;
  return true;
}

std::shared_ptr<const DecodedPicture> decode(const Bytes& bytes, int density) {
  if (bytes.data == nullptr) return nullptr;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out()))))
    return nullptr;
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data), bytes.size)))
    return nullptr;
  ComPtr<IWICBitmapDecoder> decoder;
  // Metadata is cached on load so the GIF fields can be read through the query readers.
  if (FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnLoad,
                                              decoder.out())))
    return nullptr;
  UINT count = 0;
  if (FAILED(decoder->GetFrameCount(&count)) || count == 0) return nullptr;
  auto picture = std::make_shared<DecodedPicture>();
  picture->density = density;
  GUID format{};
  decoder->GetContainerFormat(&format);
  if (format == GUID_ContainerFormatGif) {
    if (!compose_frames(factory.p, decoder.p, count, *picture)) return nullptr;
  } else {
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.out()))) return nullptr;
    // A still picture has one frame with delay 0; still_bitmap fills in width and height.
    picture->frames.push_back(
        {still_bitmap(factory.p, frame.p, picture->width, picture->height), 0});
  }
  // One missing bitmap drops the whole picture; the shared_ptr's destructor deletes the bitmaps
  // already made.
  for (const Frame& frame : picture->frames)
    if (frame.bitmap == nullptr) return nullptr;
  return picture;
}

}  // namespace

DecodedPicture::~DecodedPicture() {
  for (const Frame& frame : frames)
    if (frame.bitmap != nullptr) DeleteObject(frame.bitmap);
}

// MulDiv rounds the result: a 2x file 1700 wide at 144 dpi gives 1700 * 144 / 192 = 1275.
int DecodedPicture::device_width(int dpi) const { return MulDiv(width, dpi, 96 * density); }

int DecodedPicture::device_height(int dpi) const { return MulDiv(height, dpi, 96 * density); }

int screen_dpi() {
  // Read once per process; 96 when there is no screen DC or the value is not positive.
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int found = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return found > 0 ? found : 96;
  }();
  return dpi;
}

std::wstring picture_resource_name(std::string_view file) {
  std::wstring name(file.begin(), file.end());
  std::replace(name.begin(), name.end(), L'@', L'_');
  return name;
}

std::shared_ptr<const DecodedPicture> load_picture(std::string_view file, int dpi) {
  const std::string chosen = picture_file_at_scale(file, static_cast<double>(dpi) / 96);
  // Any file other than the one asked for counts as double density.
  const int density = chosen == file ? 1 : 2;
  return decode(resource_bytes(picture_resource_name(chosen)), density);
}

void draw_bitmap(HDC dc, HBITMAP bitmap, int source_width, int source_height, int left, int top,
                 int width, int height) {
  HDC memory = CreateCompatibleDC(dc);
  if (memory == nullptr) return;
  // The previous object is selected back before DeleteDC, so the bitmap is not left selected into
  // the memory DC.
  HGDIOBJ previous = SelectObject(memory, bitmap);
  if (width == source_width && height == source_height) {
    BitBlt(dc, left, top, width, height, memory, 0, 0, SRCCOPY);
  } else {
    // HALFTONE stretching needs the brush origin reset after the mode is set.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, left, top, width, height, memory, 0, 0, source_width, source_height, SRCCOPY);
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
}

}  // namespace orvane::win32
