#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orvane {

// The program's pictures, compiled in as Qt resources (":/assets/<name>").
QByteArray asset_bytes(const char* name);  // e.g. "loading.gif"
QImage asset_image(const char* name);      // JPEGs decoded with libjpeg-turbo

// Baseline or progressive JPEG to an RGB image; a null image when the bytes are not a
// decodable JPEG.
QImage decode_jpeg(const QByteArray& bytes);

// asset_image for the screen's pixel ratio: the file the window definition's
// picture_file_at_scale picks, an "@2x" one marked with device pixel ratio 2 so it is drawn
// at the same logical size.
QImage asset_image_for_ratio(const char* name, qreal device_pixel_ratio);

// Reading a picture maps up to 64 KiB of the program's file around it (the kernel's
// fault-around), mostly other pictures. Once the start-up pictures are decoded, this drops
// the pages that hold pictures alone, and every later read drops them again; a read pages
// in what it needs from the file.
void release_asset_pages();

// Closes libjpeg-turbo, which decode_jpeg opens when it needs it (0.5 MiB of the process
// while it is open).
void close_jpeg_decoder();

}  // namespace orvane
