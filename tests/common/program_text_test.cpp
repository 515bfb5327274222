// The program's texts stand in the source as UTF-8 and reach the window as GBK: every one of
// them must have a GBK form, or the window would show "?" where a character was.
#include "common/program_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The folders whose files make the program.
constexpr const char* kProductFolders[] = {"app",    "win32", "behaviour",
                                           "search", "check", "common"};

struct Literal {
  std::string place;  // file:line
  std::string bytes;  // between the quotes, escapes as written
};

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The word just before `at` (an encoding prefix such as u8 or LR), empty when none.
std::string_view word_before(std::string_view source, std::size_t at) {
  std::size_t begin = at;
  while (begin > 0 && is_word_char(source[begin - 1])) --begin;
  return source.substr(begin, at - begin);
}

// The string and character literals of a C++ file, comments skipped, raw strings read to their
// own end. Enough of the language for the program's sources, which compile.
std::vector<Literal> literals_of(const fs::path& file, std::string_view source) {
  std::vector<Literal> found;
  int line = 1;
  const auto note = [&](std::size_t begin, std::size_t end, int at_line) {
    found.push_back({file.string() + ":" + std::to_string(at_line),
                     std::string(source.substr(begin, end - begin))});
  };
  const auto advance_to = [&](std::size_t& i, std::size_t to) {
    for (; i < to && i < source.size(); ++i)
      if (source[i] == '\n') ++line;
  };
  for (std::size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (source.substr(i, 2) == "//") {
      advance_to(i, source.find('\n', i));
    } else if (source.substr(i, 2) == "/*") {
      advance_to(i, source.find("*/", i) + 2);
    } else if (c == '"' && word_before(source, i).ends_with('R')) {
      const std::size_t open = source.find('(', i);
      const std::string close = ")" + std::string(source.substr(i + 1, open - i - 1)) + "\"";
      const std::size_t end = source.find(close, open);
      const int at_line = line;
      note(open + 1, end, at_line);
      advance_to(i, end + close.size());
    } else if (c == '"' ||
               (c == '\'' && (word_before(source, i).empty() || word_before(source, i) == "u8" ||
                              word_before(source, i) == "u" || word_before(source, i) == "U" ||
                              word_before(source, i) == "L"))) {
      // A quote after a digit is a digit separator, which the test above leaves out.
      std::size_t end = i + 1;
      while (end < source.size() && source[end] != c && source[end] != '\n')
        end += source[end] == '\\' ? 2 : 1;
      note(i + 1, end, line);
      i = end + 1;
    } else {
      advance_to(i, i + 1);
    }
  }
  return found;
}

bool has_non_ascii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = b < 0x80         ? 1
                               : b >> 5 == 0x6  ? 2
                               : b >> 4 == 0xE  ? 3
                               : b >> 3 == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if (static_cast<unsigned char>(bytes[i + k]) >> 6 != 0x2) return false;
    i += length;
  }
  return true;
}

std::vector<Literal> product_literals() {
  std::vector<Literal> all;
  for (const char* folder : kProductFolders) {
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(ORVANE_SOURCE_DIR) / folder)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".cpp" && path.extension() != ".h") continue;
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      for (Literal& literal : literals_of(path.lexically_relative(ORVANE_SOURCE_DIR), text.str()))
        if (has_non_ascii(literal.bytes)) all.push_back(std::move(literal));
    }
  }
  return all;
}

TEST(ProgramTextTest, EveryTextOfTheProgramHasAGbkForm) {
  // The GBK tables come from the system's converter: glibc's CP936 module (libc6's gconv).
  ASSERT_EQ(utf8_to_gbk("中"), "\xD6\xD0")
      << "the system's GBK converter is missing (iconv CP936, glibc's gconv modules)";
  const std::vector<Literal> literals = product_literals();
  ASSERT_FALSE(literals.empty()) << "no Chinese text found under " << ORVANE_SOURCE_DIR;
  for (const Literal& literal : literals) {
    SCOPED_TRACE(literal.place + ": \"" + literal.bytes + "\"");
    ASSERT_TRUE(is_valid_utf8(literal.bytes)) << "not UTF-8 (raw GBK in the source?)";
    const std::string gbk = utf8_to_gbk(literal.bytes);
    EXPECT_EQ(gbk_to_utf8(gbk), literal.bytes) << "a character GBK has no form for";
  }
}

// The scanner itself, on the forms the sources use.
TEST(ProgramTextTest, ScannerFindsLiteralsAndSkipsComments) {
  const std::string source =
      "// \"注释\"\n"
      "/* \"注释\" */ constexpr ProgramText k = \"文字\";\n"
      "auto r = R\"x(原\"样)x\"; char q = '\\''; int n = 1'000; auto w = u8\"宽\";\n"
      "const char* e = \"a\\\"b\";\n";
  std::vector<std::string> bytes;
  std::vector<std::string> places;
  for (const Literal& literal : literals_of("f.cpp", source)) {
    bytes.push_back(literal.bytes);
    places.push_back(literal.place);
  }
  EXPECT_EQ(bytes, (std::vector<std::string>{"文字", "原\"样", "\\'", "宽", "a\\\"b"}));
  EXPECT_EQ(places,
            (std::vector<std::string>{"f.cpp:2", "f.cpp:3", "f.cpp:3", "f.cpp:3", "f.cpp:4"}));
}

// Texts in a table of constant data, as the window's definition keeps them.
struct Row {
  int id = 0;
  ProgramText caption;
};
constexpr Row kRows[] = {{1, "搜索"}, {2, {}}};
static_assert(kRows[0].caption.utf8() == "搜索" && kRows[1].caption.utf8().empty());

TEST(ProgramTextTest, ConvertsOnceAndKeepsTheBytes) {
  EXPECT_EQ(kRows[0].caption.gbk(), "\xCB\xD1\xCB\xF7");
  EXPECT_EQ(kRows[1].caption.gbk(), "");
  constexpr ProgramText text = "正常";
  const std::string& first = text.gbk();
  EXPECT_EQ(first, "\xD5\xFD\xB3\xA3");
  EXPECT_EQ(&text.gbk(), &first) << "converted again";
  // The same characters from another literal share the kept bytes.
  EXPECT_EQ(&gbk_text(std::string("正常")), &first);
  EXPECT_EQ(text.utf8(), "正常");
}

}  // namespace
}  // namespace orvane
