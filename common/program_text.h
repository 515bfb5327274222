#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The program's own texts stand in the source once, in Chinese (UTF-8), where a reader sees
// them; the core and the behaviour take GBK bytes. gbk_text converts a text the first time it
// is asked for (through the GBK tables the window builds at start-up anyway) and keeps the
// bytes for the rest of the process.

namespace orvane {

// The GBK form of `utf8`: converted on the first call for these bytes, then kept, so the
// reference stays valid until the process ends. Safe to call from any thread.
const std::string& gbk_text(std::string_view utf8);

// One of the program's texts as written in the source. Made only from a literal at compile
// time, so tables of texts stay constant data (a field of this type in a constexpr table);
// gbk() gives the bytes for the window. Default: the empty text.
class ProgramText {
 public:
  constexpr ProgramText() = default;
  template <std::size_t N>
  consteval ProgramText(const char (&utf8)[N]) : m_utf8(utf8, N - 1) {}

  constexpr std::string_view utf8() const { return m_utf8; }
  constexpr bool empty() const { return m_utf8.empty(); }
  const std::string& gbk() const { return gbk_text(m_utf8); }

 private:
  std::string_view m_utf8;
};

}  // namespace orvane
