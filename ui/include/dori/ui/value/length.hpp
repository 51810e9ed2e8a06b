#pragma once
// Numbers, dimensions, lengths, one-to-four lists of insets and corner
// radii, dash arrays and top-level tokens of declared values.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "dori/ui/css/values.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/unicode_space.hpp"

namespace dori_ui::value {

// Value texts are trimmed of Unicode white space at both ends.
using dori::unicode_space::trim;

// The arguments of a function text "name(...)": the text starts with the
// name (exact case), then optional white space and "(", and its last
// character that is not white space is ")".
std::optional<std::string_view> function_arguments(std::string_view text, std::string_view name);

// A decimal number as a string-to-double conversion reads it: sign,
// digits with an optional fraction, exponent; inf, infinity and nan in any
// case. Nothing else, not even white space.
std::optional<double> parse_number(std::string_view text);

// A number with an optional unit suffix (exact case): "em", "%", "px".
std::optional<Dimension> parse_dimension(std::string_view text);

// Pixels: em times the node's font size (to one decimal), percent 0; a
// text that is no dimension is tried once as a looked-up name.
std::optional<double> parse_length(const style::ConvertContext& context, std::string_view text);

// One to four lengths: top, right, bottom, left.
std::optional<css::Insets> parse_insets(const style::ConvertContext& context, std::string_view text);

// One to four radii (what follows a "/" is ignored).
std::optional<style::CornerRadii> parse_radii(const style::ConvertContext& context, std::string_view text);

// Plain numbers separated by commas or blanks; items that do not read are
// skipped; nothing when none reads.
std::optional<std::vector<double>> parse_dash_array(std::string_view text);

// The lengths of a comma list that read, in order.
std::vector<double> length_items(const style::ConvertContext& context, std::string_view text);

// Tokens between white space outside quotes and parentheses.
std::vector<std::string_view> split_tokens(std::string_view text);

// The one-to-four expansion: a; a b; a b c; a b c d.
template <class T>
std::optional<std::array<T, 4>> expand_four(const std::vector<T>& v) {
  switch (v.size()) {
    case 1: return std::array<T, 4>{v[0], v[0], v[0], v[0]};
    case 2: return std::array<T, 4>{v[0], v[1], v[0], v[1]};
    case 3: return std::array<T, 4>{v[0], v[1], v[2], v[1]};
    case 4: return std::array<T, 4>{v[0], v[1], v[2], v[3]};
    default: return std::nullopt;
  }
}

}  // namespace dori_ui::value
