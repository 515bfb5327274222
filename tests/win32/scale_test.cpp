// What the window draws at its scale, read off the screen: the pictures from the file for the
// scale (the @2x ones from 150 %) pixel for pixel, and text at its scaled height. At the
// screen's scale at start-up, and after WM_DPICHANGED has moved it to another; run at 100 %
// and again at 200 % (LogPixels 192).

#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/win32/demo_session.h"

namespace orvane::test::win32 {
namespace {

// A picture file of assets/ decoded through WIC, as the program decodes its copy.
Pixels decode(const std::string& name) {
  Pixels p;
  const std::wstring path = from_utf8(std::string(ORVANE_ASSETS_DIR) + "/" + name);
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory))))
    return p;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  UINT width = 0, height = 0;
  if (SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                   WICDecodeMetadataCacheOnDemand, &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) &&
      SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                      nullptr, 0, WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(converter->GetSize(&width, &height))) {
    p.width = int(width);
    p.height = int(height);
    p.bgr.resize(std::size_t(width) * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, UINT(p.bgr.size() * 4),
                                     reinterpret_cast<BYTE*>(p.bgr.data()))))
      p = {};
    for (auto& pixel : p.bgr) pixel &= 0xFFFFFFu;
  }
  for (IUnknown* object : std::initializer_list<IUnknown*>{converter, frame, decoder, factory})
    if (object != nullptr) object->Release();
  return p;
}

int channel_difference(std::uint32_t a, std::uint32_t b) {
  int largest = 0;
  for (int shift : {0, 8, 16})
    largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return largest;
}

RECT screen_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// The parameter: 0 for the start-up scale, else the scale the window is then moved to.
class ScaleTest : public DemoTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_TRUE(demo.start());
    if (GetParam() != 0) {
      ASSERT_TRUE(demo.change_dpi(GetParam()));
    }
    // The window in front of anything else on the screen, and painted.
    SetForegroundWindow(demo.window());
    RedrawWindow(demo.window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(300);
  }
  void TearDown() override { CoUninitialize(); }
};

std::string scale_name(const ::testing::TestParamInfo<int>& info) {
  return info.param == 0 ? "AtStartUp" : "MovedTo" + std::to_string(info.param);
}

// Pixel for pixel where the file for the scale is drawn at its own size (100 % and 200 %).
using BannerScaleTest = ScaleTest;
INSTANTIATE_TEST_SUITE_P(Scales, BannerScaleTest, ::testing::Values(0, 192, 96), scale_name);
using TextScaleTest = ScaleTest;
INSTANTIATE_TEST_SUITE_P(Scales, TextScaleTest, ::testing::Values(0, 192, 144, 96), scale_name);

// The banner is a picture drawn at the control's corner: on screen it is the file for the
// scale, pixel for pixel. A picture for another scale stretched to fit would not be.
TEST_P(BannerScaleTest, IsTheFileForTheScalePixelForPixel) {
  const int dpi = demo.dpi();
  const Pixels file = decode(dpi >= 144 ? "banner@2x.jpg" : "banner.jpg");
  ASSERT_GT(file.width, 0) << "cannot decode the banner's file";
  const int density = dpi >= 144 ? 2 : 1;
  EXPECT_EQ(file.width, 850 * density);

  // The control starts above the window's top edge; compare the part on screen.
  HWND banner = control(Control::Banner);
  const RECT control_rect = screen_rect(banner);
  RECT window_rect = screen_rect(demo.window());
  RECT shown{};
  IntersectRect(&shown, &control_rect, &window_rect);
  ASSERT_FALSE(IsRectEmpty(&shown));
  const Pixels screen = capture(shown);
  const int offset_x = shown.left - control_rect.left;
  const int offset_y = shown.top - control_rect.top;

  // The close and minimize buttons lie on the banner: what they cover is theirs.
  std::vector<RECT> covered;
  for (const ControlDefinition& c : window_controls())
    if (c.kind != ControlKind::WebView && c.id != Control::Banner && IsWindowVisible(control(c.id)))
      covered.push_back(screen_rect(control(c.id)));
  const auto is_covered = [&](int x, int y) {
    const POINT point{shown.left + x, shown.top + y};
    for (const RECT& r : covered)
      if (PtInRect(&r, point)) return true;
    return false;
  };

  long same = 0, compared = 0;
  for (int y = 0; y < screen.height && y + offset_y < file.height; ++y)
    for (int x = 0; x < screen.width && x + offset_x < file.width; ++x) {
      if (is_covered(x, y)) continue;
      ++compared;
      if (channel_difference(screen.at(x, y), file.at(x + offset_x, y + offset_y)) <= 2) ++same;
    }
  ASSERT_GT(compared, 0);
  EXPECT_GE(double(same) / double(compared), 0.999)
      << same << " of " << compared << " pixels match the file at " << dpi << " dpi";
}

// The keyword box's placeholder, in the box's face at 19 px: the rows with ink span about
// the character height, scaled.
TEST_P(TextScaleTest, IsDrawnAtTheScaledHeight) {
  const int dpi = demo.dpi();
  HWND box = control(Control::KeywordBox);
  ASSERT_EQ(window_text(box), from_utf8("请输入关键字"));
  RECT area = screen_rect(box);
  // Inside the box's edge.
  const int edge = MulDiv(3, dpi, 96);
  InflateRect(&area, -edge, -edge);
  const Pixels screen = capture(area);
  const std::uint32_t background = screen.at(screen.width - 1, screen.height / 2);
  int first = -1, last = -1;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (channel_difference(screen.at(x, y), background) > 60) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  ASSERT_GE(first, 0) << "no text in the keyword box";
  const int ink = last - first + 1;
  const int height = MulDiv(19, dpi, 96);
  EXPECT_GE(ink, height * 7 / 10) << "text " << ink << " px high at " << dpi << " dpi";
  EXPECT_LE(ink, height * 12 / 10) << "text " << ink << " px high at " << dpi << " dpi";
}

}  // namespace
}  // namespace orvane::test::win32
