#pragma once

#include <string>

// Search replies in the service's format, for the tests of the search and the check.

namespace orvane::test {

// One record object in the reply format, keys in their order.
inline std::string record_json(const std::string& title, const std::string& type,
                               const std::string& size, const std::string& hits,
                               const std::string& downloads, const std::string& url) {
  return "{\"title\":\"" + title + "\",\"catid\":\"1\",\"filetype\":\"" + type +
         "\",\"filesize\":\"" + size + "\",\"hits\":\"" + hits + "\",\"sharexiazai\":\"" +
         downloads + "\",\"url\":\"" + url + "\"}";
}

// A reply of `count` records inside a wrapper object: title tN, type rar, size NM, N views
// and downloads, id sN.
inline std::string reply_of(int count) {
  std::string reply = "{\"total\":\"" + std::to_string(count) + "\",\"list\":[";
  for (int i = 0; i < count; ++i) {
    if (i) reply += ",";
    const std::string n = std::to_string(i);
    reply += record_json("t" + n, "rar", n + "M", n, n, "s" + n);
  }
  return reply + "]}";
}

}  // namespace orvane::test
