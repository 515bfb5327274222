// The browser opener of the behaviour's test binary: records instead of starting a browser.
#include "common/browser.h"

#include "tests/behaviour/browser_recorder.h"

namespace orvane {

namespace test {

std::vector<std::string>& opened_addresses() {
  static std::vector<std::string> addresses;
  return addresses;
}

}  // namespace test

bool open_in_browser(const std::string& address) {
  test::opened_addresses().push_back(address);
  return true;
}

}  // namespace orvane
