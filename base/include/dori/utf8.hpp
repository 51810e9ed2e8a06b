#pragma once

#include <string>
#include <string_view>

namespace dori::utf8 {

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy(std::string_view bytes);
// True when the bytes are valid UTF-8.
bool valid(std::string_view bytes);

}  // namespace dori::utf8
