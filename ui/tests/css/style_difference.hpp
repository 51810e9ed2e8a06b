/*
 * Compares two computed styles group by group and returns the names of the groups that differ,
 * each followed by a space, so a failing test can print "font borders ". The helpers compare what
 * pointers and optionals hold, not their addresses, because two styles computed separately need
 * not share objects. Every group is checked even after one has differed, so a single text shows
 * the whole extent of a mismatch. Only the fields named in `difference` count: a new style field
 * stays invisible to these tests until a check covers it.
 */
#pragma once
// What differs between two computed styles, field by field: the tests that
// hold a restyle against a whole one compare every node with it.

#include <memory>
#include <optional>
#include <string>

#include "dori/ui/css/declared.hpp"
#include "dori/ui/style/style.hpp"

namespace dori_ui::testing {

namespace style_difference {

using namespace css;
using style::Style;

// Two empty paints are the same, and an empty one differs from any set one. Once the first line
// has passed, testing `a` alone is enough to dereference both.
inline bool same_optional_paint(const std::optional<Paint>& a, const std::optional<Paint>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || same_paint(*a, *b);
}

inline bool same_text(const std::shared_ptr<const std::string>& a, const std::shared_ptr<const std::string>& b) {
  return (a ? *a : "<none>") == (b ? *b : "<none>");
}

// Two effects are the same only when both hold a Shadow and the shadows are equal.
inline bool same_effect(const EffectPtr& a, const EffectPtr& b) {
  // With at least one side null, the pointer comparison is true only if both are.
  if (!a || !b) return a == b;
  const Shadow* x = std::get_if<Shadow>(&a->value);
  const Shadow* y = std::get_if<Shadow>(&b->value);
  return x && y && *x == *y;
}

// Entries are compared position by position, so the same declarations stored in another order
// count as a difference.
inline bool same_declared(const DeclaredMap& a, const DeclaredMap& b) {
  // This must come before the loop, which indexes `b` by the size of `a`.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const DeclaredMap::Named& x = a.entries()[i];
    const DeclaredMap::Named& y = b.entries()[i];
    // The origin counts as well as the value: the same text won from another origin is reported.
    if (x.name != y.name || x.entry.value != y.entry.value || x.entry.origin != y.entry.origin) return false;
  }
  return true;
}

// What differs between two computed styles, field by field; empty when they
// are the same.
inline std::string difference(const Style& a, const Style& b) {
  std::string out;
  // Appends the name of a group that differs. It never returns early, so the names come out in the
  // order of the calls below.
  const auto check = [&](bool same, const char* what) {
    if (!same) out += std::string(what) + " ";
  };
  check(same_text(a.font_family, b.font_family) && a.font_size == b.font_size && a.font_weight == b.font_weight &&
            a.italic == b.italic && a.letter_spacing == b.letter_spacing,
        "font");
  // Both styles must carry a declared map, since the pointers are dereferenced without a test.
  check(same_declared(*a.declared, *b.declared), "declared");
  check(a.looked_up == b.looked_up, "looked_up");
  check(a.padding == b.padding && a.label_padding == b.label_padding, "padding");
  // Unequal layer counts make the flag false, which keeps the loop from running at all; otherwise
  // `b.backgrounds[i]` could reach past its end.
  bool backgrounds = a.backgrounds.size() == b.backgrounds.size();
  for (std::size_t i = 0; backgrounds && i < a.backgrounds.size(); ++i) {
    const style::BackgroundLayer& x = a.backgrounds[i];
    const style::BackgroundLayer& y = b.backgrounds[i];
    backgrounds = same_paint(x.paint, y.paint) && x.insets == y.insets && x.radii == y.radii;
  }
  check(backgrounds, "backgrounds");
  // Same guard as for the backgrounds: the flag stops the loop on unequal counts and after the
  // first layer that differs.
  bool borders = a.borders.size() == b.borders.size();
  for (std::size_t i = 0; borders && i < a.borders.size(); ++i) {
    const style::BorderLayer& x = a.borders[i];
    const style::BorderLayer& y = b.borders[i];
    borders = x.widths == y.widths && x.radii == y.radii && x.insets == y.insets && x.dashes == y.dashes &&
              x.round_cap == y.round_cap && x.placement == y.placement;
    // A border has one paint for each of its four sides; they are compared only if the rest of the
    // layer matched.
    for (std::size_t side = 0; borders && side < 4; ++side) borders = same_paint(x.paints[side], y.paints[side]);
  }
  check(borders, "borders");
  check(same_optional_paint(a.text_fill, b.text_fill) && same_optional_paint(a.fill, b.fill) &&
            same_optional_paint(a.stroke, b.stroke) && same_optional_paint(a.highlight_fill, b.highlight_fill) &&
            same_optional_paint(a.highlight_text_fill, b.highlight_text_fill) &&
            same_optional_paint(a.prompt_text_fill, b.prompt_text_fill),
        "paints");
  // Compared with == and no tolerance, so a restyle has to arrive at exactly the same values.
  check(a.opacity == b.opacity && a.min_width == b.min_width && a.min_height == b.min_height &&
            a.pref_width == b.pref_width && a.pref_height == b.pref_height && a.max_width == b.max_width &&
            a.max_height == b.max_height && a.translate_x == b.translate_x && a.translate_y == b.translate_y &&
            a.scale_x == b.scale_x && a.scale_y == b.scale_y && a.rotate == b.rotate && a.arc_width == b.arc_width &&
            a.arc_height == b.arc_height,
        "numbers");
  check(a.spacing == b.spacing && a.hgap == b.hgap && a.vgap == b.vgap && a.graphic_text_gap == b.graphic_text_gap &&
            a.line_spacing == b.line_spacing && a.stroke_width == b.stroke_width,
        "gaps");
  check(same_text(a.shape, b.shape) && a.scale_shape == b.scale_shape && a.position_shape == b.position_shape &&
            a.dash_array == b.dash_array && a.stroke_line_cap == b.stroke_line_cap &&
            a.stroke_line_join == b.stroke_line_join && a.stroke_type == b.stroke_type,
        "shape");
  check(same_effect(a.effect, b.effect), "effect");
  check(a.wrap_text == b.wrap_text && a.underline == b.underline && a.strikethrough == b.strikethrough &&
            a.text_alignment == b.text_alignment && a.text_overrun == b.text_overrun &&
            a.content_display == b.content_display && a.alignment == b.alignment && a.bounds_type == b.bounds_type &&
            a.visibility_hidden == b.visibility_hidden && a.cursor == b.cursor && a.hbar_policy == b.hbar_policy &&
            a.vbar_policy == b.vbar_policy && a.fit_to_width == b.fit_to_width && a.fit_to_height == b.fit_to_height,
        "text and flags");
  return out;
}

}  // namespace style_difference

using style_difference::difference;

}  // namespace dori_ui::testing
