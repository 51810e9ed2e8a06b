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

// Leaves each note over the bounds (`notes_over_bounds`) for `round`, which
// handles it and checks what it left; the notices, cleared before each, must
// be the one refusal under `title`.
template <class Round>
void expect_each_refused(const dori_core::Json& fresh, const std::string& key,
                         const std::function<dori_core::Json(std::size_t)>& entry, std::vector<std::string>& notices,
                         const std::string& title, Round round) {
  for (const NoteOverBounds& over : notes_over_bounds(fresh, key, entry)) {
    SCOPED_TRACE(over.name);
    notices.clear();
    round(over.note);
    ASSERT_EQ(notices.size(), 1u);
    const std::string prefix = title + ": ";
    EXPECT_TRUE(notices[0].starts_with(prefix)) << notices[0];
    if (!over.notice.empty()) {
      EXPECT_EQ(notices[0], prefix + over.notice);
    }
  }
}

}  // namespace dori_net::party::testing
