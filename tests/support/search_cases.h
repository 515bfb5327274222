#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The search command's cases that every suite reads from one table: the keywords it refuses
// before asking anything, and the address it asks for the others.

namespace orvane::test {

// A keyword refused with a message of its own, the service never asked.
struct RefusedKeyword {
  const char* name;
  std::string keyword;  // GBK, as the keyword box hands it over
  bool checking;        // a share check runs meanwhile
  const char* message;  // UTF-8
  friend void PrintTo(const RefusedKeyword& c, std::ostream* os) { *os << c.name; }
};

inline const std::vector<RefusedKeyword>& refused_keywords() {
  static const std::string zhong = "\xD6\xD0";  // 中
  static const std::string placeholder = "\xC7\xEB\xCA\xE4\xC8\xEB\xB9\xD8\xBC\xFC\xD7\xD6";
  static const std::vector<RefusedKeyword> cases = [] {
    std::string long_chinese;
    for (int i = 0; i < 26; ++i) long_chinese += zhong;
    return std::vector<RefusedKeyword>{
        {"while_checking", "ab", true, "检查分享中，请稍等一会再搜索。"},
        {"nothing", "", false, "搜索关键字不能为空"},
        {"only_removed_texts", "<>0x&'", false, "搜索关键字不能为空"},
        {"placeholder_in_quotes", "'" + placeholder + "'", false, "搜索关键字不能为空"},
        {"placeholder", placeholder, false, "搜索关键字不能为空"},
        {"one_letter", "a", false, "你搜索的关键字太短了吧？"},
        {"letter_after_removal", "<b", false, "你搜索的关键字太短了吧？"},
        {"51_letters", std::string(51, 'a'), false, "你搜索的关键字太长了吧？"},
        {"26_double_byte_characters", long_chinese, false, "你搜索的关键字太长了吧？"},
    };
  }();
  return cases;
}

// The row named `name`; a name that is not in the table is a fault of the test that asks.
inline const RefusedKeyword& refused_keyword(std::string_view name) {
  for (const RefusedKeyword& c : refused_keywords())
    if (name == c.name) return c;
  throw std::invalid_argument("no refused keyword named " + std::string(name));
}

// An accepted keyword with the radio buttons selected, and the address asked for it.
struct SearchAddress {
  const char* name;
  std::string keyword;                 // GBK
  bool by_default, by_time, by_views;  // the radio buttons selected
  std::string target;
  friend void PrintTo(const SearchAddress& c, std::ostream* os) { *os << c.name; }
};

inline const std::vector<SearchAddress>& search_addresses() {
  static const std::vector<SearchAddress> cases = [] {
    const std::string zhong = "\xD6\xD0";  // 中
    std::string fifty_bytes, fifty_encoded;
    for (int i = 0; i < 25; ++i) fifty_bytes += zhong, fifty_encoded += "%E4%B8%AD";
    return std::vector<SearchAddress>{
        {"letters_by_views", "ab", false, false, true, "/s/?kw=%61%62&order=2"},
        {"chinese_default", "\xD6\xD0\xCE\xC4", true, false, false, "/s/?kw=%E4%B8%AD%E6%96%87"},
        {"0x_removed_by_time", "a0xb", false, true, false, "/s/?kw=%61%62&order=1"},
        {"0X_kept", "A0XB", true, false, false, "/s/?kw=%41%30%58%42"},
        {"one_double_byte_character", zhong, true, false, false, "/s/?kw=%E4%B8%AD"},
        {"50_bytes", fifty_bytes, true, false, false, "/s/?kw=" + fifty_encoded},
        {"tab_counts", "\ta", true, false, false, "/s/?kw=%09%61"},
        {"none_selected", "ab", false, false, false, "/s/?kw=%61%62"},
        {"default_and_time_time_wins", "ab", true, true, false, "/s/?kw=%61%62&order=1"},
        {"all_three_views_wins", "ab", true, true, true, "/s/?kw=%61%62&order=2"},
        {"time_and_views_views_wins", "ab", false, true, true, "/s/?kw=%61%62&order=2"},
    };
  }();
  return cases;
}

}  // namespace orvane::test
