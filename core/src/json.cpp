#include "dori/core/json.hpp"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dori_core {
namespace {

// The tree builder, refusing a container nested deeper than kMaxJsonNesting
// before it is built. It builds what the library's own builder builds (a
// repeated key keeps its first place and its last value), but finds the
// keys of a large object through an index: the library's ordered object
// looks each key up along all the keys before it, so an object of n keys
// cost n * n / 2 comparisons (a world's statistics file has hundreds).
class BoundedTree {
 public:
  explicit BoundedTree(Json& out) : root_(out) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return put(Json(value)); }
  bool string(Json::string_t& value) { return put(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return put(Json(std::move(value))); }
  bool key(Json::string_t& value);
  bool start_object(std::size_t) { return enter(Json::value_t::object); }
  bool end_object() { return leave(); }
  bool start_array(std::size_t) { return enter(Json::value_t::array); }
  bool end_array() { return leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    failure_ = dori::Error(e.what());
    return false;
  }

  const dori::Error& failure() const { return failure_; }

 private:
  // Objects up to this many keys are searched key by key, as the library does.
  static constexpr std::size_t kIndexedFrom = 32;

  struct Open {
    Json* value = nullptr;
    // An object's keys to their places, once it has kIndexedFrom keys.
    std::unordered_map<std::string, std::size_t> places;
  };

  // The value in its place: the root, the next element of the innermost
  // array, or the member whose key came last; true, the parse goes on.
  bool put(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      placed_ = &root_;
    } else if (Json& inner = *open_.back().value; inner.is_array()) {
      auto& elements = inner.get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      placed_ = &elements.back();
    } else {
      *member_ = std::move(value);
      placed_ = member_;
    }
    return true;
  }

  bool enter(Json::value_t type) {
    if (static_cast<int>(open_.size()) >= kMaxJsonNesting) {
      failure_ = json_too_deep();
      return false;
    }
    put(Json(type));
    open_.push_back({placed_, {}});
    return true;
  }

  bool leave() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Open> open_;
  Json* member_ = nullptr;
  Json* placed_ = nullptr;  // the value put last
  dori::Error failure_;
};

bool BoundedTree::key(Json::string_t& value) {
  Open& inner = open_.back();
  auto& members = inner.value->get_ref<Json::object_t&>();
  if (inner.places.empty() && members.size() >= kIndexedFrom) {
    inner.places.reserve(members.size() * 2);
    for (auto it = members.begin(); it != members.end(); ++it) {
      inner.places.emplace(it->first, static_cast<std::size_t>(it - members.begin()));
    }
  }
  if (inner.places.empty()) {
    for (auto& member : members) {
      if (member.first == value) {
        member_ = &member.second;
        return true;
      }
    }
  } else if (const auto found = inner.places.find(value); found != inner.places.end()) {
    member_ = &(members.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
    return true;
  } else {
    inner.places.emplace(value, members.size());
  }
  members.emplace_back(std::move(value), Json());
  member_ = &members.back().second;
  return true;
}

// With a watch the library's callback reader builds the tree; once a
// container is too deep every later event is discarded, so nothing below is
// built and `watch` sees no more.
dori::Result<Json> parse_watched(std::string_view text, const Json::parser_callback_t& watch) {
  bool too_deep = false;
  // `depth` counts the containers around the event.
  const Json::parser_callback_t bounded = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (too_deep) return false;
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= kMaxJsonNesting) {
      too_deep = true;
      return false;
    }
    return watch(depth, event, parsed);
  };
  try {
    Json out = Json::parse(text.begin(), text.end(), bounded, true, false);
    if (too_deep) return json_too_deep();
    return out;
  } catch (const Json::exception& e) {
    return dori::Error(e.what());
  }
}

}  // namespace

std::optional<std::vector<std::string>> json_text_list(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& element : *parsed) {
    if (element.is_string()) out.push_back(element.get<std::string>());
  }
  return out;
}

dori::Result<Json> parse_json(std::string_view text, const Json::parser_callback_t& watch) {
  if (watch) return parse_watched(text, watch);
  Json out;
  BoundedTree tree(out);
  try {
    if (Json::sax_parse(text.begin(), text.end(), &tree)) return out;
  } catch (const Json::exception& e) {
    return dori::Error(e.what());
  }
  return tree.failure();
}

dori::Error json_too_deep() {
  return dori::Error("JSON nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
}

}  // namespace dori_core
