#pragma once

#include <string>
#include <vector>

namespace orvane::test {

// What open_in_browser was handed, oldest first, in a program linked with
// orvane_recorded_browser instead of a front end's opener. Clear it between cases.
std::vector<std::string>& opened_addresses();

}  // namespace orvane::test
