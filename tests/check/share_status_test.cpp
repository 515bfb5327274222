/*
 * Checks how a fetched share page is judged: judge_fetched_page weighs arrival, completeness, HTTP
 * status and text, while judge_share_page judges from the text and the arrival flag alone. The
 * not-found marker, matched in any case, makes a share Invalid, even on a cut-short page; the
 * module-error marker alone leaves it Unknown. Without a marker, only a whole, non-empty page with
 * a 2xx status is Normal. The text is read up to its first zero byte, and the search steps over
 * double-byte characters whole. share_status_text gives each verdict's fixed list text.
 */
#include "check/share_status.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/error_page.h"

namespace orvane {
namespace {

struct VerdictCase {
  const char* name;
  std::string page;
  bool arrived;
  bool complete;
  ShareStatus expected;
};

class ShareVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(ShareVerdict, FollowsTheMarkers) {
  const VerdictCase& c = GetParam();
  // Arrived pages get status 200 so that only the markers, the text and completeness decide these
  // cases.
  const long status = c.arrived ? 200 : 0;
  EXPECT_EQ(judge_fetched_page(FetchResult{c.arrived, c.complete, c.page, status}), c.expected);
  // judge_share_page takes no completeness flag, so it is held to the same verdict only on whole
  // pages.
  if (c.complete) {
    EXPECT_EQ(judge_share_page(c.page, c.arrived), c.expected);
  }
}

// Strings holding a zero byte are built with an explicit length so the zero survives. Empty text
// before it reads as an empty page, and a marker after it is never seen. A lone "\n" counts as
// non-empty. A lead byte takes the marker's first letter as its trail and hides the marker, while
// a full two-byte character before it leaves the marker on a character boundary. A cut-short page
// is Unknown unless the not-found marker already arrived.
INSTANTIATE_TEST_SUITE_P(
    Pages, ShareVerdict,
    ::testing::Values(
        VerdictCase{"alive", "<html>share</html>", true, true, ShareStatus::Normal},
        // A share's page is never empty.
        VerdictCase{"empty_page", "", true, true, ShareStatus::Unknown},
        VerdictCase{"empty_before_a_zero_byte", std::string("\0<html>share", 13), true, true,
                    ShareStatus::Unknown},
        VerdictCase{"one_line_break", "\n", true, true, ShareStatus::Normal},
        VerdictCase{"not_found", "<div class=\"share_nofound_des\">", true, true,
                    ShareStatus::Invalid},
        VerdictCase{"not_found_in_capitals", "SHARE_NOFOUND_DES", true, true, ShareStatus::Invalid},
        VerdictCase{"both_markers", "module-error share_nofound_des", true, true,
                    ShareStatus::Invalid},
        VerdictCase{"only_error", "<p class=\"Module-Error\">", true, true, ShareStatus::Unknown},
        // The marker's first byte is the second byte of a double-byte character.
        VerdictCase{"marker_inside_a_character", "\xB5share_nofound_des", true, true,
                    ShareStatus::Normal},
        VerdictCase{"after_a_double_byte_character", "\xB5\xC8share_nofound_des", true, true,
                    ShareStatus::Invalid},
        VerdictCase{"marker_after_a_zero_byte", std::string("ok\0share_nofound_des", 20), true,
                    true, ShareStatus::Normal},
        VerdictCase{"never_arrived", "", false, false, ShareStatus::Unknown},
        VerdictCase{"cut_short_without_marker", "<html>sha", true, false, ShareStatus::Unknown},
        VerdictCase{"cut_short_after_a_marker", "<html>module-error", true, false,
                    ShareStatus::Unknown},
        VerdictCase{"cut_short_after_not_found", "share_nofound_des<", true, false,
                    ShareStatus::Invalid}),
    [](const auto& info) { return std::string(info.param.name); });

// Every case here arrived; only the status, the page and whether the body was read whole vary.
struct StatusCase {
  const char* name;
  long status;
  std::string page;
  bool complete;
  ShareStatus expected;
};

class ShareVerdictByStatus : public ::testing::TestWithParam<StatusCase> {};

// The markers decide whatever the status; without one, only a whole 2xx page is a live share.
TEST_P(ShareVerdictByStatus, OnlyASucceededAnswerIsAlive) {
  const StatusCase& c = GetParam();
  EXPECT_EQ(judge_fetched_page(FetchResult{true, c.complete, c.page, c.status}), c.expected);
}

// These are the fragments put into the proxy error page: one carries the not-found marker, the
// other only the module-error marker.
const std::string kNotFound = "<div class=\"share_nofound_des\">gone</div>";
const std::string kModuleError = "<div class=\"module-error\">busy</div>";

// The 2xx range runs 200 to 299 inclusive, so 199 and 300 are Unknown, as are 301, 404, 429 and
// the 5xx codes. 204 with no body is Unknown because the page is empty. The not-found marker turns
// 404 and 504 into Invalid, while module-error on 404 stays Unknown.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ShareVerdictByStatus,
    ::testing::Values(
        StatusCase{"ok", 200, test::proxy_error_page(200), true, ShareStatus::Normal},
        StatusCase{"ok_with_not_found", 200, test::proxy_error_page(200, kNotFound), true,
                   ShareStatus::Invalid},
        StatusCase{"last_of_the_2xx", 299, test::proxy_error_page(299), true, ShareStatus::Normal},
        StatusCase{"no_content", 204, "", true, ShareStatus::Unknown},
        StatusCase{"ok_empty", 200, "", true, ShareStatus::Unknown},
        StatusCase{"ok_cut_short", 200, test::proxy_error_page(200), false, ShareStatus::Unknown},
        StatusCase{"interim_status", 199, test::proxy_error_page(199), true, ShareStatus::Unknown},
        StatusCase{"moved_nowhere", 301, test::proxy_error_page(301), true, ShareStatus::Unknown},
        StatusCase{"multiple_choices", 300, test::proxy_error_page(300), true,
                   ShareStatus::Unknown},
        StatusCase{"not_found_plain", 404, test::proxy_error_page(404), true, ShareStatus::Unknown},
        StatusCase{"not_found_with_marker", 404, test::proxy_error_page(404, kNotFound), true,
                   ShareStatus::Invalid},
        StatusCase{"not_found_with_module_error", 404, test::proxy_error_page(404, kModuleError),
                   true, ShareStatus::Unknown},
        StatusCase{"rate_limited", 429, test::proxy_error_page(429), true, ShareStatus::Unknown},
        StatusCase{"server_error", 500, test::proxy_error_page(500), true, ShareStatus::Unknown},
        StatusCase{"bad_gateway", 502, test::proxy_error_page(502), true, ShareStatus::Unknown},
        StatusCase{"unavailable", 503, test::proxy_error_page(503), true, ShareStatus::Unknown},
        StatusCase{"unavailable_empty", 503, "", true, ShareStatus::Unknown},
        StatusCase{"gateway_timeout", 504, test::proxy_error_page(504), true, ShareStatus::Unknown},
        StatusCase{"gateway_timeout_with_marker", 504, test::proxy_error_page(504, kNotFound), true,
                   ShareStatus::Invalid}),
    [](const auto& info) { return std::string(info.param.name); });

// The three texts are fixed byte strings compared with EXPECT_STREQ, so each must match byte for
// byte up to its terminating zero.
TEST(ShareStatusText, IsTheListText) {
  EXPECT_STREQ(share_status_text(ShareStatus::Normal), "\xD5\xFD\xB3\xA3");
  EXPECT_STREQ(share_status_text(ShareStatus::Invalid), "\xCA\xA7\xD0\xA7");
  EXPECT_STREQ(share_status_text(ShareStatus::Unknown), "\xCE\xB4\xD6\xAA");
}

}  // namespace
}  // namespace orvane
