#include "dori/core/json.hpp"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dori_core {
namespace {

using Event = Json::parse_event_t;

// The tree builder, refusing a container nested deeper than kMaxJsonNesting
// before it is built. It builds what the library's own builder builds (a
// repeated key keeps its first place and its last value), but finds the
// keys of a large object through an index: the library's ordered object
// looks each key up along all the keys before it, so an object of n keys
// cost n * n / 2 comparisons (a world's statistics file has hundreds).
//
// With a watch it hands on the events the library's callback reader hands
// on, with the same depths, and leaves out what the watch discards. That
// reader looks keys up the same slow way and, at the end of each object,
// walks the container holding it for a discarded value: a list of n
// objects cost n * n / 2 steps too. A member whose value the watch discards
// is left out whole, where that reader may keep a discarded placeholder.
class BoundedTree {
 public:
  BoundedTree(Json& out, const Json::parser_callback_t& watch) : root_(out), watch_(watch) {}

  bool null() { return scalar(Json(nullptr)); }
  bool boolean(bool value) { return scalar(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return scalar(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return scalar(Json(value)); }
  bool string(Json::string_t& value) { return scalar(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return scalar(Json(std::move(value))); }
  bool key(Json::string_t& value);
  bool start_object(std::size_t) { return enter(Json::value_t::object, Event::object_start); }
  bool end_object() { return leave(Event::object_end); }
  bool start_array(std::size_t) { return enter(Json::value_t::array, Event::array_start); }
  bool end_array() { return leave(Event::array_end); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    failure_ = dori::Error(e.what());
    return false;
  }

  // Whether a container nested too deep was met; with a watch the text is
  // read on after it, as the library's callback reader reads on, so a
  // syntax error further on is the failure then.
  bool too_deep() const { return too_deep_; }
  const dori::Error& failure() const { return failure_; }

 private:
  // Objects up to this many keys are searched key by key, as the library does.
  static constexpr std::size_t kIndexedFrom = 32;

  struct Open {
    Json* value = nullptr;  // none when it is left out
    bool shown = true;      // its values are handed to the watch
    std::size_t place = 0;  // its place in the container holding it
    // An object's keys to their places, once it has kIndexedFrom keys.
    std::unordered_map<std::string, std::size_t> places;
  };

  int depth() const { return static_cast<int>(open_.size()); }

  // A value holding none; inside a container the watch discarded at its
  // start the watch sees none, as with the library.
  bool scalar(Json&& value) {
    if (too_deep_ || (!open_.empty() && !open_.back().shown)) return true;
    if (!watch_ || watch_(depth(), Event::value, value)) put(std::move(value));
    return true;
  }

  // The value in its place: the root, the next element of the innermost
  // array, or the member of the key that came last. None when that place is
  // left out.
  Json* put(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Open& inner = open_.back();
    if (inner.value == nullptr) return nullptr;
    if (inner.value->is_array()) {
      auto& elements = inner.value->get_ref<Json::array_t&>();
      place_ = elements.size();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    if (!key_kept_) return nullptr;
    place_ = member(inner);
    Json& slot = (inner.value->get_ref<Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(place_))->second;
    slot = std::move(value);
    return &slot;
  }

  bool enter(Json::value_t type, Event event) {
    if (too_deep_) return true;
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonNesting)) {
      failure_ = json_too_deep();
      too_deep_ = true;
      return static_cast<bool>(watch_);
    }
    bool shown = true;
    if (watch_) {
      Json none(Json::value_t::discarded);
      shown = watch_(depth(), event, none);
    }
    Json* built = shown ? put(Json(type)) : nullptr;
    open_.push_back({built, shown, place_, {}});
    return true;
  }

  bool leave(Event event) {
    if (too_deep_) return true;
    const Open& closing = open_.back();
    const bool dropped = closing.value != nullptr && watch_ && !watch_(depth() - 1, event, *closing.value);
    const std::size_t place = closing.place;
    open_.pop_back();
    if (dropped) drop(place);
    return true;
  }

  std::size_t member(Open& inner);
  void drop(std::size_t place);

  Json& root_;
  const Json::parser_callback_t& watch_;
  std::vector<Open> open_;
  std::string key_;        // the key that came last
  bool key_kept_ = true;   // its member is built
  std::size_t place_ = 0;  // the place of the value put last
  bool too_deep_ = false;
  dori::Error failure_;
};

bool BoundedTree::key(Json::string_t& value) {
  if (too_deep_) return true;
  key_kept_ = true;
  if (watch_) {
    Json shown(value);
    key_kept_ = watch_(depth(), Event::key, shown);
  }
  key_ = std::move(value);
  return true;
}

// The place of the member of key_ in the innermost object, made at the end
// when it is new.
std::size_t BoundedTree::member(Open& inner) {
  auto& members = inner.value->get_ref<Json::object_t&>();
  if (inner.places.empty() && members.size() >= kIndexedFrom) {
    inner.places.reserve(members.size() * 2);
    for (auto it = members.begin(); it != members.end(); ++it) {
      inner.places.emplace(it->first, static_cast<std::size_t>(it - members.begin()));
    }
  }
  if (inner.places.empty()) {
    for (auto it = members.begin(); it != members.end(); ++it) {
      if (it->first == key_) return static_cast<std::size_t>(it - members.begin());
    }
  } else if (const auto found = inner.places.find(key_); found != inner.places.end()) {
    return found->second;
  } else {
    inner.places.emplace(key_, members.size());
  }
  members.emplace_back(std::move(key_), Json());
  return members.size() - 1;
}

// Takes the container just closed out of its place: the watch discarded it.
// The root left out reads as null, as the library reads it.
void BoundedTree::drop(std::size_t place) {
  if (open_.empty()) {
    root_ = nullptr;
    return;
  }
  Open& outer = open_.back();
  if (outer.value->is_array()) {
    outer.value->get_ref<Json::array_t&>().pop_back();
    return;
  }
  auto& members = outer.value->get_ref<Json::object_t&>();
  const auto at = members.begin() + static_cast<std::ptrdiff_t>(place);
  if (place + 1 < members.size()) {
    // A repeated key's earlier member: the places after it move, so the
    // index is made again at the next key.
    outer.places.clear();
  } else {
    outer.places.erase(at->first);
  }
  members.erase(at);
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
  Json out;
  BoundedTree tree(out, watch);
  try {
    if (Json::sax_parse(text.begin(), text.end(), &tree) && !tree.too_deep()) return out;
  } catch (const Json::exception& e) {
    return dori::Error(e.what());
  }
  return tree.failure();
}

bool JsonKeysSeen::again(Json::parse_event_t event, const Json& parsed) {
  switch (event) {
    case Event::object_start: open_.emplace_back(); return false;
    case Event::object_end: open_.pop_back(); return false;
    case Event::key: return !open_.back().insert(parsed.get_ref<const std::string&>()).second;
    default: return false;
  }
}

dori::Error json_too_deep() {
  return dori::Error("JSON nested deeper than " + std::to_string(kMaxJsonNesting) + " levels");
}

}  // namespace dori_core
