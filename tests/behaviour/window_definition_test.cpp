// The presentation rules both front ends take from the window definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviour/window_definition.h"
#include "tests/behaviour/program_fixture.h"

namespace orvane::test {
namespace {

TEST(WindowCaption, DropsOnlyTheLeadingHttpScheme) {
  struct Case {
    std::string host;
    std::string site;
  };
  for (const Case& c :
       std::vector<Case>{{"http://www.vellix.example", "www.vellix.example"},
                         {"http://127.0.0.1:18080", "127.0.0.1:18080"},
                         {"https://www.vellix.example", "https://www.vellix.example"},
                         {"www.http://x", "www.http://x"},
                         {"", ""}}) {
    EXPECT_EQ(window_caption(Endpoints{"http://api", c.host}), "Orvane V1.0 Vellix " + c.site)
        << c.host;
  }
}

TEST(PictureFileAtScale, TakesTheSharpFileFrom150PercentOn) {
  struct Case {
    std::string file;
    double scale;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{"close.jpg", 1.0, "close.jpg"},
                                         {"close.jpg", 1.49, "close.jpg"},
                                         {"close.jpg", 1.5, "close@2x.jpg"},
                                         {"loading.gif", 2.0, "loading@2x.gif"},
                                         {"a.b.jpg", 3.0, "a.b@2x.jpg"},
                                         {"plain", 2.0, "plain@2x"}}) {
    EXPECT_EQ(picture_file_at_scale(c.file, c.scale), c.expected) << c.file << " " << c.scale;
  }
}

// Traced: reset(3) gives three frames that do not play until shown, so the first advance leaves
// frame 0. Once shown, frames run 0, 1, 2 and back to 0. Hiding at frame 1 freezes it, showing a
// hidden animation restarts at 0, and showing a shown one keeps its frame. A one-frame reset does
// not play, though the box was shown before it.
TEST(Animation, PausesWhileHiddenAndStartsOverWhenShown) {
  Animation animation;
  animation.reset(3);
  EXPECT_FALSE(animation.playing()) << "not shown yet";
  animation.advance();
  EXPECT_EQ(animation.frame(), 0u);
  animation.set_shown(true);
  ASSERT_TRUE(animation.playing());
  animation.advance();
  animation.advance();
  EXPECT_EQ(animation.frame(), 2u);
  animation.advance();
  EXPECT_EQ(animation.frame(), 0u) << "loops";
  animation.advance();
  animation.set_shown(false);
  EXPECT_FALSE(animation.playing());
  animation.advance();
  EXPECT_EQ(animation.frame(), 1u) << "a hidden animation stays on its frame";
  animation.set_shown(true);
  EXPECT_EQ(animation.frame(), 0u) << "shown again, from the first frame";
  animation.set_shown(true);
  animation.advance();
  animation.set_shown(true);
  EXPECT_EQ(animation.frame(), 1u) << "showing a shown box changes nothing";
  animation.reset(1);
  EXPECT_FALSE(animation.playing()) << "a still picture never plays";
}

// The chrome's buttons reach the window through the definition's actions.
TEST(WindowDefinitionEvents, ChromeButtonsMinimiseAndClose) {
  ProgramFixture f;
  // Each click action goes through run_action on the fixture's program. Action::None adds nothing
  // to the window's log, which must hold just the two calls, in order.
  run_action(f.program, control_definition(Control::MinimizeButton).on.click);
  EXPECT_EQ(f.window.state().minimized, 1);
  EXPECT_FALSE(f.window.closed());
  run_action(f.program, control_definition(Control::CloseButton).on.click);
  EXPECT_TRUE(f.window.closed());
  run_action(f.program, Action::None);
  EXPECT_EQ(f.window.log(), (std::vector<std::string>{"minimize", "close"}));
}

}  // namespace
}  // namespace orvane::test
