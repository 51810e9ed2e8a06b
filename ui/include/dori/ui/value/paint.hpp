#pragma once
// Paints (colours, linear and radial gradients, looked-up names), colour
// stops, border side paints and shadow effects read from declared values.

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/style/style.hpp"

namespace dori_ui::value {

// Resolves a looked-up name for the node being styled (its own
// declarations, then its ancestors').
color::Lookup lookup_hook(const style::ConvertContext& context);

std::optional<css::Paint> parse_paint(std::string_view text, const color::Lookup& hook);

std::optional<std::vector<css::Stop>> parse_stops(const std::vector<std::string_view>& items,
                                                  const color::Lookup& hook);

// "null" or "none" is an explicit empty paint.
struct NoPaint {};
using OptionalPaint = std::variant<NoPaint, css::Paint>;
std::optional<OptionalPaint> parse_optional_paint(const style::ConvertContext& context, std::string_view text);

// One to four side paints: top, right, bottom, left.
std::optional<std::array<css::Paint, 4>> parse_border_paints(const style::ConvertContext& context,
                                                             std::string_view text);

// "dropshadow(...)" or "innershadow(...)".
std::optional<css::Shadow> parse_effect(const style::ConvertContext& context, std::string_view text);

}  // namespace dori_ui::value
