#pragma once
// A failed start told in plain words: out of memory, a full disk, a lost
// connection or a locked file, found anywhere in the first 32 links of the
// error's chain; anything else is the error's own text.

#include <string>

#include "dori/result.hpp"

namespace dori_launcher::launch {

struct Explanation {
  std::string title;    // empty for an error no rule knows
  std::string message;
  std::string details;  // the error with its causes ("Caused by:")
  bool other_error = false;
};

Explanation explain_launch_error(const dori::Error& error);

}  // namespace dori_launcher::launch
