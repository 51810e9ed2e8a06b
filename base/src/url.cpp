/*
 * Percent-encodes text byte by byte for use within a URL path.
 */
#include "dori/url.hpp"

namespace dori::url {

std::string path_segment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Only "." and ".." lose their dots; "a.b" and "..." keep them.
  const bool dots_only = !text.empty() && text.find_first_not_of('.') == std::string_view::npos && text.size() <= 2;
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '~' || c == '+' || (c == '.' && !dots_only);
    if (plain) {
      out += ch;
    } else {
      // The high four bits come first: a space (0x20) becomes "%20".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace dori::url
