#pragma once
// Pieces of web addresses.

#include <string>
#include <string_view>

namespace dori::url {

// The text as one URL path segment: anything outside the unreserved
// characters and "+" is percent-encoded, and so are the dots of "." and "..",
// so the text can never leave the path it is put into.
std::string path_segment(std::string_view text);

}  // namespace dori::url
