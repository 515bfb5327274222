/*
 * Builds a palette of at most 256 distinct three-byte pixel colours, in order of first appearance,
 * and writes one palette index per pixel. Input and output rows each advance by their own stride.
 * More than 256 colours gives nothing.
 */
#include "common/colour_table.h"

#include <algorithm>

namespace orvane {

std::optional<std::vector<std::uint32_t>> index_colours(const std::uint8_t* pixels, int width,
                                                        int height, std::size_t in_stride,
                                                        std::uint8_t* indices,
                                                        std::size_t out_stride) {
  std::vector<std::uint32_t> colours;
  std::uint32_t last = 0xFFFFFFFF;  // no 3-byte colour: the first pixel is looked up
  std::uint8_t last_index = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = pixels + in_stride * static_cast<std::size_t>(y);
    std::uint8_t* out = indices + out_stride * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x, in += 3) {
      // The first byte of the pixel is the lowest byte of the packed value.
      const std::uint32_t colour =
          in[0] | (std::uint32_t{in[1]} << 8) | (std::uint32_t{in[2]} << 16);
      if (colour != last) {
        // Runs of one colour are the common case; a table of 256 is searched only between.
        const auto found = std::find(colours.begin(), colours.end(), colour);
        const std::size_t index = static_cast<std::size_t>(found - colours.begin());
        if (index == colours.size()) {
          // A 257th colour ends the scan, with the index rows already written left as they are.
          if (index == 256) return std::nullopt;
          colours.push_back(colour);
        }
        last = colour;
        // With at most 256 entries, every index fits in 0..255.
        last_index = static_cast<std::uint8_t>(index);
      }
      out[x] = last_index;
    }
  }
  return colours;
}

}  // namespace orvane
