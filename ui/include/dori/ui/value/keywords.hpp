#pragma once
// Keyword, flag and inherit readers of declared values.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dori/ui/css/values.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/text/overrun.hpp"
#include "dori/ui/value/length.hpp"

namespace dori_ui::value {

std::optional<css::Cursor> parse_cursor(std::string_view text);
std::optional<css::Pos> parse_pos(std::string_view text);
std::optional<css::ContentDisplay> parse_content_display(std::string_view text);
std::optional<css::TextAlignment> parse_text_alignment(std::string_view text);
std::optional<text::OverrunStyle> parse_overrun(std::string_view text);
std::optional<css::StrokeLineCap> parse_line_cap(std::string_view text);
std::optional<css::StrokeLineJoin> parse_line_join(std::string_view text);
std::optional<css::ScrollBarPolicy> parse_scrollbar_policy(std::string_view text);
// "inside" or "outside"; any other text is centered.
style::StrokePlacement parse_stroke_type(std::string_view text);
// "true" or "false", exact case.
std::optional<bool> parse_bool(std::string_view text);
// True (hidden) only for "hidden", exact case.
bool parse_visibility(std::string_view text);
// True for "logical_vertical_center" in any ASCII case.
bool parse_bounds_type(std::string_view text);

// "normal" 400, "bold" 700, "bolder" 800, "lighter" 300 (any ASCII case),
// or a whole number from 1 to 1000 with an optional "+".
std::optional<std::uint32_t> parse_font_weight(std::string_view text);

// -fx-shape: a path text, or explicitly none ("", "null", quoted or not).
struct NoShape {};
using ShapeValue = std::variant<NoShape, std::shared_ptr<const std::string>>;
ShapeValue parse_shape(std::string_view text);

// A property read for one node: "inherit" looks the property up on the
// node's ancestors.
struct InheritCall {
  const style::ConvertContext& context;
  std::string_view property;
};

// The text an ancestor declares for the property: the nearest declaration
// from the parent link upwards that is not "inherit" itself.
std::optional<std::string_view> inherited_text(const InheritCall& call);

// `parse(text)`, or for a text that is exactly "inherit" (after trimming)
// `parse` of the inherited text, read for the node being styled.
template <class Parse>
auto with_inherit(const InheritCall& call, std::string_view text, Parse&& parse) -> decltype(parse(text)) {
  if (trim(text) != "inherit") return parse(text);
  const std::optional<std::string_view> found = inherited_text(call);
  if (!found) return {};
  return parse(*found);
}

// A number with at most a "px" after it (no other unit, no looked-up
// name), read through "inherit".
std::optional<double> parse_plain_number(const InheritCall& call, std::string_view text);

}  // namespace dori_ui::value
