/*
 * Parses the text of style properties into enums, numbers, flags and shapes. The keyword parsers
 * first bring the text into the spelling of their table, then look it up, and give nullopt for an
 * unknown word. Stroke type, visibility, bounds type and shape have no failure result: other text
 * falls to a default or is taken as it is. inherited_text() serves "inherit" by searching the
 * ancestors' declarations.
 */
#include "dori/ui/value/keywords.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/ui/css/cascade.hpp"
#include "dori/ui/css/declared.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::value {

namespace {

// The trimmed text with ASCII letters lowered and, when `dash`, every "_"
// written "-".
std::string lowered(std::string_view text, bool dash) {
  std::string out = dori::ascii::lower(trim(text));
  if (dash) std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

// Compares exactly, so a table's names must be spelled the way its parser normalises the text:
// upper case with "_" for positions, lower case with "-" for the others.
template <class E, std::size_t N>
std::optional<E> find_keyword(const std::array<std::pair<std::string_view, E>, N>& table, std::string_view word) {
  for (const auto& [name, value] : table) {
    if (name == word) return value;
  }
  return std::nullopt;
}

using css::Cursor;
// The size has to match the rows: a spare element would have an empty name and so match empty
// text.
constexpr std::array<std::pair<std::string_view, Cursor>, 19> kCursors{{
    {"default", Cursor::Default},       {"hand", Cursor::Hand},           {"text", Cursor::Text},
    {"open-hand", Cursor::OpenHand},    {"closed-hand", Cursor::ClosedHand}, {"move", Cursor::Move},
    {"crosshair", Cursor::Crosshair},   {"wait", Cursor::Wait},           {"none", Cursor::None},
    {"h-resize", Cursor::HResize},      {"v-resize", Cursor::VResize},    {"n-resize", Cursor::NResize},
    {"s-resize", Cursor::SResize},      {"e-resize", Cursor::EResize},    {"w-resize", Cursor::WResize},
    {"ne-resize", Cursor::NeResize},    {"nw-resize", Cursor::NwResize},  {"se-resize", Cursor::SeResize},
    {"sw-resize", Cursor::SwResize},
}};

using css::Pos;
constexpr std::array<std::pair<std::string_view, Pos>, 12> kPositions{{
    {"TOP_LEFT", Pos::TopLeft},           {"TOP_CENTER", Pos::TopCenter},
    {"TOP_RIGHT", Pos::TopRight},         {"CENTER_LEFT", Pos::CenterLeft},
    {"CENTER", Pos::Center},              {"CENTER_RIGHT", Pos::CenterRight},
    {"BOTTOM_LEFT", Pos::BottomLeft},     {"BOTTOM_CENTER", Pos::BottomCenter},
    {"BOTTOM_RIGHT", Pos::BottomRight},   {"BASELINE_LEFT", Pos::BaselineLeft},
    {"BASELINE_CENTER", Pos::BaselineCenter}, {"BASELINE_RIGHT", Pos::BaselineRight},
}};

using css::ContentDisplay;
constexpr std::array<std::pair<std::string_view, ContentDisplay>, 7> kDisplays{{
    {"left", ContentDisplay::Left},     {"right", ContentDisplay::Right},
    {"top", ContentDisplay::Top},       {"bottom", ContentDisplay::Bottom},
    {"center", ContentDisplay::Center}, {"graphic-only", ContentDisplay::GraphicOnly},
    {"text-only", ContentDisplay::TextOnly},
}};

using css::TextAlignment;
constexpr std::array<std::pair<std::string_view, TextAlignment>, 4> kAlignments{{
    {"left", TextAlignment::Left}, {"center", TextAlignment::Center},
    {"right", TextAlignment::Right}, {"justify", TextAlignment::Justify},
}};

using text::OverrunStyle;
// The three word variants share one style, so the place of the ellipsis is lost for them.
constexpr std::array<std::pair<std::string_view, OverrunStyle>, 7> kOverruns{{
    {"ellipsis", OverrunStyle::Ellipsis},
    {"clip", OverrunStyle::Clip},
    {"center-ellipsis", OverrunStyle::CenterEllipsis},
    {"leading-ellipsis", OverrunStyle::LeadingEllipsis},
    {"word-ellipsis", OverrunStyle::WordEllipsis},
    {"center-word-ellipsis", OverrunStyle::WordEllipsis},
    {"leading-word-ellipsis", OverrunStyle::WordEllipsis},
}};

using css::StrokeLineCap;
constexpr std::array<std::pair<std::string_view, StrokeLineCap>, 3> kCaps{{
    {"butt", StrokeLineCap::Butt}, {"round", StrokeLineCap::Round}, {"square", StrokeLineCap::Square},
}};

using css::StrokeLineJoin;
constexpr std::array<std::pair<std::string_view, StrokeLineJoin>, 3> kJoins{{
    {"miter", StrokeLineJoin::Miter}, {"round", StrokeLineJoin::Round}, {"bevel", StrokeLineJoin::Bevel},
}};

using css::ScrollBarPolicy;
constexpr std::array<std::pair<std::string_view, ScrollBarPolicy>, 3> kPolicies{{
    {"as-needed", ScrollBarPolicy::AsNeeded}, {"always", ScrollBarPolicy::Always}, {"never", ScrollBarPolicy::Never},
}};

}  // namespace

// Underscores are accepted too: "OPEN_HAND" is looked up as "open-hand".
std::optional<css::Cursor> parse_cursor(std::string_view text) { return find_keyword(kCursors, lowered(text, true)); }

std::optional<css::Pos> parse_pos(std::string_view text) {
  // Normalises the opposite way to lowered(): " top-left " becomes "TOP_LEFT".
  std::string word(trim(text));
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '-') c = '_';
  }
  return find_keyword(kPositions, word);
}

// Dashes are not substituted here: "GRAPHIC-ONLY" is found, "graphic_only" is not.
std::optional<css::ContentDisplay> parse_content_display(std::string_view text) {
  return find_keyword(kDisplays, lowered(text, false));
}

std::optional<css::TextAlignment> parse_text_alignment(std::string_view text) {
  return find_keyword(kAlignments, lowered(text, false));
}

std::optional<text::OverrunStyle> parse_overrun(std::string_view text) {
  return find_keyword(kOverruns, lowered(text, false));
}

std::optional<css::StrokeLineCap> parse_line_cap(std::string_view text) { return find_keyword(kCaps, lowered(text, false)); }

std::optional<css::StrokeLineJoin> parse_line_join(std::string_view text) {
  return find_keyword(kJoins, lowered(text, false));
}

std::optional<css::ScrollBarPolicy> parse_scrollbar_policy(std::string_view text) {
  return find_keyword(kPolicies, lowered(text, true));
}

// Never fails: empty or unknown text gives Centered.
style::StrokePlacement parse_stroke_type(std::string_view text) {
  const std::string word = lowered(text, false);
  if (word == "inside") return style::StrokePlacement::Inside;
  if (word == "outside") return style::StrokePlacement::Outside;
  return style::StrokePlacement::Centered;
}

// Case matters here, unlike in the keyword tables: "TRUE" gives nullopt.
std::optional<bool> parse_bool(std::string_view text) {
  const std::string_view word = trim(text);
  if (word == "true") return true;
  if (word == "false") return false;
  return std::nullopt;
}

// True means hidden; any other text, "Hidden" included, gives false.
bool parse_visibility(std::string_view text) { return trim(text) == "hidden"; }

bool parse_bounds_type(std::string_view text) {
  return dori::ascii::equal_ignoring_case(trim(text), "logical_vertical_center");
}

// Accepts four names or a whole number from 1 to 1000; "bolder" and "lighter" are fixed weights,
// not relative to a parent's.
std::optional<std::uint32_t> parse_font_weight(std::string_view text) {
  std::string_view t = trim(text);
  if (dori::ascii::equal_ignoring_case(t, "normal")) return 400;
  if (dori::ascii::equal_ignoring_case(t, "bold")) return 700;
  if (dori::ascii::equal_ignoring_case(t, "bolder")) return 800;
  if (dori::ascii::equal_ignoring_case(t, "lighter")) return 300;
  // Drops a single plus: "+600" gives 600, while "++600" fails at the digit test.
  if (t.starts_with('+')) t.remove_prefix(1);
  // Nine digits reach at most 999999999, which fits 32 bits, so the loop cannot overflow. Leading
  // zeros count towards the nine.
  if (t.empty() || t.size() > 9) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (n < 1 || n > 1000) return std::nullopt;
  return n;
}

ShapeValue parse_shape(std::string_view text) {
  std::string_view t = trim(text);
  // The size test keeps a lone quote from serving as both the opening and the closing one.
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) {
    t = t.substr(1, t.size() - 2);
  }
  // Tested after the quotes are gone, so "" and "null" in quotes also mean no shape.
  if (t.empty() || t == "null") return NoShape{};
  // The text is copied, so the shape does not depend on the caller's buffer.
  return std::make_shared<const std::string>(t);
}

std::optional<double> parse_plain_number(const InheritCall& call, std::string_view text) {
  return with_inherit(call, text, [](std::string_view t) {
    std::string_view s = trim(t);
    if (s.ends_with("px")) s.remove_suffix(2);
    // Trimmed again because removing the unit can leave a space: "12 px" becomes "12 " and then
    // "12". Any other unit stays in the text that parse_number gets.
    return parse_number(trim(s));
  });
}

std::optional<std::string_view> inherited_text(const InheritCall& call) {
  const ui::Ui& ui = call.context.ui;
  // Noted before the search, so the read is on record even when no ancestor declares the property.
  css::note_ancestor_read(call.property);
  // Starts at the parent link, so the node's own declaration is not considered.
  for (std::optional<node::NodeId> at = call.context.parent_link; at;) {
    const node::Node* n = ui.node(*at);
    if (!n) break;
    if (const css::DeclaredMap::Entry* entry = n->computed->declared->find(call.property)) {
      // An ancestor that itself says "inherit" is passed over: with "inherit" on the parent and
      // "12px" above it, the result is "12px". The result is a view, not a copy, so it must not
      // outlive the declared text.
      if (entry->value != "inherit") return entry->value;
    }
    // A node without a parent continues at its anchor; with neither, the search ends and the
    // result is nullopt.
    at = n->parent ? n->parent : n->anchor;
  }
  return std::nullopt;
}

}  // namespace dori_ui::value
