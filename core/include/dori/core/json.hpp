#pragma once
// The JSON value type of the launcher (objects keep their insertion order)
// and the one parser every reader goes through.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dori/result.hpp"

namespace dori_core {

using Json = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused while the text is
// read, before a tree is built: the library's copies, comparisons and
// writers, and our own walks of parsed values, recurse once per level.
inline constexpr int kMaxJsonNesting = 128;

// Parses one JSON document the library's way (a leading byte-order mark is
// skipped), refusing nesting deeper than kMaxJsonNesting. `watch`, when
// given, sees the parser's events as a library callback would and may
// discard values. A syntax error gives the library's message.
dori::Result<Json> parse_json(std::string_view text, const Json::parser_callback_t& watch = nullptr);

// What a watch keeps to tell a key given twice in one object: the keys of
// each open object in a set, so a huge object costs time linear in its keys.
class JsonKeysSeen {
 public:
  // Takes in one event the watch saw; true when it is a key the object
  // holding it already had.
  bool again(Json::parse_event_t event, const Json& parsed);

 private:
  std::vector<std::unordered_set<std::string>> open_;
};

// The text elements of the JSON array the text holds (other elements passed
// over); none when it holds no array.
std::optional<std::vector<std::string>> json_text_list(std::string_view text);

// The failure of a text nested deeper than kMaxJsonNesting.
dori::Error json_too_deep();

}  // namespace dori_core
