#include "app/assets.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QResource>
#include <QString>

#include <jpeglib.h>

#include "behaviour/window_definition.h"
#include "common/colour_table.h"
#include "common/library_call.h"

namespace orvane {

namespace {

// libjpeg-turbo, opened by the first decode and closed again once the start-up pictures are
// decoded: a picture decoded later opens it again. The lock keeps it open through a decode.
static_assert(JPEG_LIB_VERSION == 62, "the library opened below is libjpeg.so.62");

struct JpegLibrary {
  void* handle = nullptr;
  decltype(&jpeg_std_error) std_error = nullptr;
  decltype(&jpeg_CreateDecompress) create_decompress = nullptr;
  decltype(&jpeg_mem_src) mem_src = nullptr;
  decltype(&jpeg_read_header) read_header = nullptr;
  decltype(&jpeg_start_decompress) start_decompress = nullptr;
  decltype(&jpeg_read_scanlines) read_scanlines = nullptr;
  decltype(&jpeg_finish_decompress) finish_decompress = nullptr;
  decltype(&jpeg_destroy_decompress) destroy_decompress = nullptr;
};

std::mutex jpeg_lock;
JpegLibrary jpeg_library;  // guarded by jpeg_lock

void close_jpeg_library() {
  if (jpeg_library.handle != nullptr) ::dlclose(jpeg_library.handle);
  jpeg_library = {};
}

// Null when libjpeg-turbo cannot be opened; callers then fall back to Qt's reader.
const JpegLibrary* open_jpeg_library() {
  if (jpeg_library.handle != nullptr) return &jpeg_library;
  JpegLibrary& lib = jpeg_library;
  lib.handle = ::dlopen("libjpeg.so.62", RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr || !find_call(lib.handle, "jpeg_std_error", lib.std_error) ||
      !find_call(lib.handle, "jpeg_CreateDecompress", lib.create_decompress) ||
      !find_call(lib.handle, "jpeg_mem_src", lib.mem_src) ||
      !find_call(lib.handle, "jpeg_read_header", lib.read_header) ||
      !find_call(lib.handle, "jpeg_start_decompress", lib.start_decompress) ||
      !find_call(lib.handle, "jpeg_read_scanlines", lib.read_scanlines) ||
      !find_call(lib.handle, "jpeg_finish_decompress", lib.finish_decompress) ||
      !find_call(lib.handle, "jpeg_destroy_decompress", lib.destroy_decompress)) {
    close_jpeg_library();
    return nullptr;
  }
  return &lib;
}

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void jpeg_fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  std::longjmp(errors->jump, 1);
}

void jpeg_quiet(j_common_ptr) {}

// No object with a destructor may live in this frame between setjmp and a longjmp.
bool decode_jpeg_into(const JpegLibrary& jpeg, const unsigned char* data, unsigned long size,
                      QImage& out) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg.std_error(&errors.manager);
  errors.manager.error_exit = jpeg_fail;
  errors.manager.output_message = jpeg_quiet;
  if (setjmp(errors.jump)) {
    jpeg.destroy_decompress(&info);
    return false;
  }
  jpeg.create_decompress(&info, JPEG_LIB_VERSION, sizeof info);
  jpeg.mem_src(&info, data, size);
  jpeg.read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg.start_decompress(&info);
  out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
               QImage::Format_RGB888);
  if (out.isNull() || info.output_components != 3) {
    jpeg.destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.scanLine(static_cast<int>(info.output_scanline));
    jpeg.read_scanlines(&info, &row, 1);
  }
  jpeg.finish_decompress(&info);
  jpeg.destroy_decompress(&info);
  return true;
}

// An RGB picture of at most 256 colours as an indexed one with those colours
// (common/colour_table.h); any other as it is. The window's background then holds 0.45 MiB
// instead of 1.3 MiB.
QImage with_colour_table(const QImage& rgb) {
  QImage indexed(rgb.size(), QImage::Format_Indexed8);
  if (indexed.isNull()) return rgb;
  const auto colours = index_colours(rgb.constBits(), rgb.width(), rgb.height(),
                                     static_cast<std::size_t>(rgb.bytesPerLine()), indexed.bits(),
                                     static_cast<std::size_t>(indexed.bytesPerLine()));
  if (!colours) return rgb;
  QList<QRgb> table;
  table.reserve(static_cast<qsizetype>(colours->size()));
  for (const std::uint32_t rgb_bytes : *colours)
    table.append(qRgb(rgb_bytes & 0xFF, (rgb_bytes >> 8) & 0xFF, (rgb_bytes >> 16) & 0xFF));
  indexed.setColorTable(table);
  return indexed;
}

struct PageRange {
  std::uintptr_t first = 0;
  std::uintptr_t end = 0;
};

// The whole pages that hold nothing but the compiled-in pictures. Empty unless they lie in a
// loaded image (the program or a library): only a page of its file comes back as it was once
// dropped, where dropped memory of the heap would read as zeros.
PageRange compiled_in_pages() {
  std::uintptr_t low = UINTPTR_MAX;
  std::uintptr_t high = 0;
  QDirIterator files(QStringLiteral(":/assets"), QDir::Files);
  while (files.hasNext()) {
    const QResource resource(files.next());
    const auto start = reinterpret_cast<std::uintptr_t>(resource.data());
    if (start == 0) continue;
    low = std::min(low, start);
    high = std::max(high, start + static_cast<std::uintptr_t>(resource.size()));
  }
  if (high <= low) return {};
  Dl_info low_image{};
  Dl_info high_image{};
  if (dladdr(reinterpret_cast<const void*>(low), &low_image) == 0 ||
      dladdr(reinterpret_cast<const void*>(high - 1), &high_image) == 0 ||
      low_image.dli_fbase != high_image.dli_fbase)
    return {};
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return {(low + page - 1) / page * page, high / page * page};
}

// Set by release_asset_pages(): from then on every read drops them again.
std::atomic<const PageRange*> released_pages{nullptr};

void drop(const PageRange& pages) {
  if (pages.end > pages.first)
    madvise(reinterpret_cast<void*>(pages.first), pages.end - pages.first, MADV_DONTNEED);
}

QByteArray resource_bytes(const QString& name) {
  QFile file(QStringLiteral(":/assets/") + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  if (const PageRange* pages = released_pages.load()) drop(*pages);
  return bytes;
}

QImage image_from_bytes(const QByteArray& bytes) {
  QImage image = decode_jpeg(bytes);
  if (image.isNull()) image = QImage::fromData(bytes);
  return image;
}

}  // namespace

QImage decode_jpeg(const QByteArray& bytes) {
  if (bytes.size() < 4) return {};
  QImage image;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  {
    std::lock_guard lock(jpeg_lock);
    const JpegLibrary* jpeg = open_jpeg_library();
    if (jpeg == nullptr ||
        !decode_jpeg_into(*jpeg, data, static_cast<unsigned long>(bytes.size()), image))
      return {};
  }
  return with_colour_table(image);
}

QByteArray asset_bytes(const char* name) { return resource_bytes(QString::fromUtf8(name)); }

QImage asset_image(const char* name) {
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  return asset_image_for_ratio(name, ratio);
}

QImage asset_image_for_ratio(const char* name, qreal device_pixel_ratio) {
  const QString plain = QString::fromUtf8(name);
  const std::string sharp_name = picture_file_at_scale(name, device_pixel_ratio);
  if (sharp_name != name) {
    QImage sharp = image_from_bytes(resource_bytes(QString::fromStdString(sharp_name)));
    if (!sharp.isNull()) {
      sharp.setDevicePixelRatio(2.0);
      return sharp;
    }
  }
  return image_from_bytes(resource_bytes(plain));
}

void release_asset_pages() {
  static const PageRange pages = compiled_in_pages();
  drop(pages);
  released_pages.store(&pages);
}

void close_jpeg_decoder() {
  std::lock_guard lock(jpeg_lock);
  close_jpeg_library();
}

}  // namespace orvane
