// Pictures of few colours re-expressed as a table and one byte per pixel: every pixel must
// come back as the colour it was, rows padded on both sides, and a picture of too many
// colours must be refused rather than approximated.
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "common/colour_table.h"

namespace orvane {
namespace {

struct Picture {
  int width;
  int height;
  std::size_t stride;  // bytes a row, at least width * 3
  std::vector<std::uint8_t> bytes;
};

// A picture whose pixel (x, y) is colour_of(x, y), packed as b0 | b1 << 8 | b2 << 16; the
// padding at each row's end is 0xEE, which no case uses as a colour byte.
template <typename ColourOf>
Picture make_picture(int width, int height, std::size_t padding, ColourOf colour_of) {
  Picture p{width, height, static_cast<std::size_t>(width) * 3 + padding, {}};
  p.bytes.assign(p.stride * static_cast<std::size_t>(height), 0xEE);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colour_of(x, y);
      std::uint8_t* at = p.bytes.data() + p.stride * static_cast<std::size_t>(y) + x * 3;
      at[0] = static_cast<std::uint8_t>(c);
      at[1] = static_cast<std::uint8_t>(c >> 8);
      at[2] = static_cast<std::uint8_t>(c >> 16);
    }
  return p;
}

struct Indexed {
  std::optional<std::vector<std::uint32_t>> colours;
  std::vector<std::uint8_t> indices;
  std::size_t stride;
};

Indexed index(const Picture& p, std::size_t out_padding) {
  Indexed out{{}, {}, static_cast<std::size_t>(p.width) + out_padding};
  out.indices.assign(out.stride * static_cast<std::size_t>(p.height), 0xAB);
  out.colours =
      index_colours(p.bytes.data(), p.width, p.height, p.stride, out.indices.data(), out.stride);
  return out;
}

struct Case {
  const char* name;
  int width, height;
  std::size_t in_padding, out_padding;
  std::uint32_t (*colour_of)(int x, int y);
  std::size_t colours;  // 0: too many, refused
};

const Case kCases[] = {
    {"one_colour", 5, 3, 1, 3, [](int, int) -> std::uint32_t { return 0xFFFFFF; }, 1},
    // A white field with a grey edge and a few odd pixels, as the window's background.
    {"edge_and_noise", 17, 9, 3, 0,
     [](int x, int y) -> std::uint32_t {
       if (x == 0 || y == 0 || x == 16 || y == 8) return 0xA0A0A0;
       return (x * y) % 7 == 3 ? 0xFEFFFD : 0xFFFFFF;
     },
     3},
    // Each byte counts on its own: these differ in one byte each.
    {"byte_order", 3, 1, 0, 1, [](int x, int) -> std::uint32_t { return 0x0000FFu << (8 * x); }, 3},
    {"exactly_256", 16, 16, 2, 2,
     [](int x, int y) -> std::uint32_t {
       return static_cast<std::uint32_t>(y * 16 + x) * 0x010101;
     },
     256},
    {"257_refused", 257, 1, 0, 0,
     [](int x, int) -> std::uint32_t { return static_cast<std::uint32_t>(x) << 4; }, 0},
    {"empty", 0, 0, 0, 0, [](int, int) -> std::uint32_t { return 0; }, 0},
};

class IndexColours : public ::testing::TestWithParam<Case> {};

TEST_P(IndexColours, EveryPixelComesBackAsItsColour) {
  const Case& c = GetParam();
  const Picture picture = make_picture(c.width, c.height, c.in_padding, c.colour_of);
  const Indexed out = index(picture, c.out_padding);
  if (c.colours == 0 && c.width > 0) {
    EXPECT_FALSE(out.colours.has_value());
    return;
  }
  ASSERT_TRUE(out.colours.has_value());
  EXPECT_EQ(out.colours->size(), c.colours);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::uint8_t i = out.indices[out.stride * static_cast<std::size_t>(y) + x];
      ASSERT_LT(i, out.colours->size()) << "pixel " << x << "," << y;
      EXPECT_EQ((*out.colours)[i], c.colour_of(x, y)) << "pixel " << x << "," << y;
    }
    // The padding of the rows written is the caller's.
    for (std::size_t x = c.width; x < out.stride; ++x)
      EXPECT_EQ(out.indices[out.stride * static_cast<std::size_t>(y) + x], 0xAB);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, IndexColours, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Colours are listed in the order first met, so index 0 is the top-left pixel's.
TEST(IndexColoursOrder, FirstMetFirst) {
  const Picture picture = make_picture(4, 1, 0, [](int x, int) -> std::uint32_t {
    static const std::uint32_t kRow[] = {0x112233, 0x445566, 0x112233, 0x778899};
    return kRow[x];
  });
  const Indexed out = index(picture, 0);
  ASSERT_TRUE(out.colours.has_value());
  EXPECT_EQ(*out.colours, (std::vector<std::uint32_t>{0x112233, 0x445566, 0x778899}));
  EXPECT_EQ(out.indices, (std::vector<std::uint8_t>{0, 1, 0, 2}));
}

}  // namespace
}  // namespace orvane
