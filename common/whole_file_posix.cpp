/*
 * Writes the bytes through C stdio; a short write and a failed close both return false.
 */
#include <cstdio>

#include "common/whole_file.h"

namespace orvane {

bool write_whole_file(const std::string& utf8_path, const std::string& bytes) {
  std::FILE* file = std::fopen(utf8_path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace orvane
