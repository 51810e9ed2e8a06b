#pragma once
// The notes a game may leave that are over what a note may be: larger than
// a note is read to, or naming more mods than a list may.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/party/mod_sync.hpp"

namespace dori_net::party::testing {

struct NoteOverBounds {
  const char* name;
  dori_core::Json note;
  std::string notice;  // the notice's text after "{title}: "; empty: any
};

// The fresh note padded past the byte limit, and the fresh note whose array
// `key` holds one entry over the most mods (`entry` makes the i-th), refused
// with "the note names more than 1000 mods".
inline std::vector<NoteOverBounds> notes_over_bounds(const dori_core::Json& fresh, const std::string& key,
                                                     const std::function<dori_core::Json(std::size_t)>& entry) {
  dori_core::Json large = fresh;
  large["pad"] = std::string(kMostNoteBytes, 'x');
  dori_core::Json many = fresh;
  many[key] = dori_core::Json::array();
  for (std::size_t i = 0; i <= kMostListedMods; ++i) many[key].push_back(entry(i));
  return {{"too large", std::move(large), ""},
          {"too many mods", std::move(many), "the note names more than 1000 mods"}};
}

// Whether the notices are the one a refused note gives under `title`.
inline ::testing::AssertionResult refused_with(const std::vector<std::string>& notices, const std::string& title,
                                               const NoteOverBounds& over) {
  if (notices.size() != 1) return ::testing::AssertionFailure() << notices.size() << " notices";
  const std::string prefix = title + ": ";
  if (!notices[0].starts_with(prefix) || (!over.notice.empty() && notices[0] != prefix + over.notice)) {
    return ::testing::AssertionFailure() << notices[0];
  }
  return ::testing::AssertionSuccess();
}

}  // namespace dori_net::party::testing
