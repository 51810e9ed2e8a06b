#include "dori/core/json.hpp"

namespace dori_core {
namespace {

// The library's own tree builder, refusing a container nested deeper than
// kMaxJsonNesting before it is built.
class BoundedTree {
 public:
  explicit BoundedTree(Json& out) : tree_(out, false) {}

  bool null() { return tree_.null(); }
  bool boolean(bool value) { return tree_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return tree_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return tree_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) { return tree_.number_float(value, text); }
  bool string(Json::string_t& value) { return tree_.string(value); }
  bool binary(Json::binary_t& value) { return tree_.binary(value); }
  bool key(Json::string_t& value) { return tree_.key(value); }
  bool start_object(std::size_t size) { return enter() && tree_.start_object(size); }
  bool end_object() {
    --depth_;
    return tree_.end_object();
  }
  bool start_array(std::size_t size) { return enter() && tree_.start_array(size); }
  bool end_array() {
    --depth_;
    return tree_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    failure_ = dori::Error(e.what());
    return tree_.parse_error(position, token, e);
  }

  const dori::Error& failure() const { return failure_; }

 private:
  bool enter() {
    if (++depth_ <= kMaxJsonNesting) return true;
    failure_ = json_too_deep();
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<Json> tree_;
  int depth_ = 0;
  dori::Error failure_;
};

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
