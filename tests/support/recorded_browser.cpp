#include "tests/support/recorded_browser.h"

#include "common/browser.h"

namespace orvane {

namespace test {

std::vector<std::string>& opened_addresses() {
  static std::vector<std::string> opened;
  return opened;
}

}  // namespace test

// No desktop: every address is taken and remembered.
bool open_in_browser(const std::string& address) {
  test::opened_addresses().push_back(address);
  return true;
}

}  // namespace orvane
