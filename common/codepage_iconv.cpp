#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/codepage_system.h"

// The system converter on Linux: glibc's iconv.

namespace orvane::detail {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(m_cd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return m_cd; }
  void reset() const { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t m_cd;
};

char16_t decode_pair(const Iconv& cd, unsigned char lead, unsigned char trail) {
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char out[8];
  char* ip = in;
  char* op = out;
  std::size_t il = sizeof in;
  std::size_t ol = sizeof out;
  cd.reset();
  if (iconv(cd.get(), &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0 ||
      sizeof out - ol != 2)
    return 0;
  return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                               (static_cast<unsigned char>(out[1]) << 8));
}

std::string iconv_name(int code_page) {
  if (code_page == kCodePageUtf8) return "UTF-8";
  return "CP" + std::to_string(code_page);
}

// How many bytes of UTF-16LE the character at `p` takes: a surrogate pair is one character.
std::size_t utf16_character(const char* p, std::size_t left) {
  const auto unit = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(p[i]) |
                                 (static_cast<unsigned char>(p[i + 1]) << 8));
  };
  if (left >= 4 && unit(0) >= 0xD800 && unit(0) <= 0xDBFF && unit(2) >= 0xDC00 && unit(2) <= 0xDFFF)
    return 4;
  return 2;
}

// Converts all of `in` with iconv. What cannot be converted becomes `replacement` and the
// input moves on by one character: a byte, or with `utf16_in` a UTF-16 character. False
// when the converter does not exist.
bool convert(const std::string& to, const std::string& from, std::string_view in, bool utf16_in,
             std::string_view replacement, std::string& out) {
  Iconv cd(to.c_str(), from.c_str());
  if (!cd.ok()) return false;
  out.assign(in.size() * 4 + 16, '\0');
  char* ip = const_cast<char*>(in.data());
  std::size_t il = in.size();
  std::size_t used = 0;
  while (il > 0) {
    char* op = out.data() + used;
    std::size_t ol = out.size() - used;
    std::size_t r = iconv(cd.get(), &ip, &il, &op, &ol);
    used = static_cast<std::size_t>(op - out.data());
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG || out.size() - used < replacement.size()) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL (cut short at the end): one replacement per input unit.
    out.replace(used, replacement.size(), replacement);
    used += replacement.size();
    const std::size_t step = utf16_in ? utf16_character(ip, il) : 1;
    std::size_t skip = il < step ? il : step;
    ip += skip;
    il -= skip;
    cd.reset();
  }
  out.resize(used);
  return true;
}

}  // namespace

std::vector<char16_t> system_gbk_pairs() {
  std::vector<char16_t> pairs(128 * 256, 0);
  Iconv cd("UTF-16LE", "CP936");
  if (!cd.ok()) return pairs;  // no converter: every non-ASCII character reads as U+FFFD
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      pairs[(lead - 0x80) * 256 + trail] =
          decode_pair(cd, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
    }
  }
  return pairs;
}

bool system_decode(std::string_view bytes, int code_page, std::u16string& out) {
  std::string wide;
  if (!convert("UTF-16LE", iconv_name(code_page), bytes, false, "\xFD\xFF", wide)) return false;
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(wide[i]) |
                                        (static_cast<unsigned char>(wide[i + 1]) << 8)));
  }
  return true;
}

bool system_encode(std::u16string_view units, int code_page, std::string& out) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  std::string_view replacement = code_page == kCodePageUtf8 ? "\xEF\xBF\xBD" : "?";
  return convert(iconv_name(code_page), "UTF-16LE", bytes, true, replacement, out);
}

}  // namespace orvane::detail
