#pragma once

#include <string>
#include <vector>

namespace orvane::test {

// Every address the program handed to the default browser, oldest first. The test binary
// links browser_recorder.cpp in place of a platform's browser opener.
std::vector<std::string>& opened_addresses();

}  // namespace orvane::test
