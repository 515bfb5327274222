#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A picture of few colours held as one byte per pixel and a table of its colours: drawn
// pixel for pixel the same in a third of the memory. The window's background, white with a
// grey edge, has a few dozen colours.

namespace orvane {

// The colours of `width` x `height` pixels of 3 bytes each (rows `in_stride` bytes apart),
// at most 256, in the order first met, each as its bytes b0 | b1 << 8 | b2 << 16 in the
// order given. `indices` (rows `out_stride` bytes apart) gets each pixel's place among them.
// Nothing when the picture has more colours; `indices` is then left part-written.
std::optional<std::vector<std::uint32_t>> index_colours(const std::uint8_t* pixels, int width,
                                                        int height, std::size_t in_stride,
                                                        std::uint8_t* indices,
                                                        std::size_t out_stride);

}  // namespace orvane
