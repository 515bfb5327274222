#pragma once

#include <string>

// Writing a file whole; each platform has its own source for it. Through the system's own
// calls rather than iostreams: a static Windows build that writes with std::ofstream and
// std::filesystem carries 0.8 MiB more of libstdc++, which Wine reads whole at start-up.

namespace orvane {

// Writes `bytes` to the file at `utf8_path`, created or emptied first. False when it cannot
// be opened or written whole.
bool write_whole_file(const std::string& utf8_path, const std::string& bytes);

}  // namespace orvane
