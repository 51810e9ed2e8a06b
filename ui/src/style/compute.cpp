#include "dori/ui/style/compute.hpp"

#include <algorithm>

#include "dori/ui/css/cascade.hpp"
#include "dori/ui/css/stylesheet.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/value/keywords.hpp"
#include "dori/ui/value/length.hpp"
#include "dori/ui/value/paint.hpp"

namespace dori_ui::style {

namespace {

using css::DeclaredMap;
using css::Origin;
using value::trim;

std::string_view unquoted(std::string_view t) {
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) return t.substr(1, t.size() - 2);
  return t;
}

// One restyle's conversions of declared texts.
class Converter {
 public:
  Converter(const ConvertContext& context, const node::LocalStyle& code) : ctx_(context), code_(code) {}

  // The author or inline value, else the code-set one, else the base-sheet
  // value; each declared text read through "inherit".
  template <class T, class Convert>
  std::optional<T> resolve(std::string_view name, const std::optional<T>& code, Convert convert) const {
    const DeclaredMap::Entry* entry = ctx_.declared.find(name);
    const value::InheritCall call{ctx_, name};
    auto read = [&]() -> std::optional<T> { return value::with_inherit(call, entry->value, convert); };
    if (entry && entry->origin != Origin::Base) {
      if (std::optional<T> v = read()) return v;
    }
    if (code) return code;
    if (entry && entry->origin == Origin::Base) return read();
    return std::nullopt;
  }

  template <class T, class Convert>
  std::optional<T> resolve(std::string_view name, Convert convert) const {
    return resolve<T>(name, std::optional<T>(), convert);
  }

  std::optional<double> length(std::string_view name, const std::optional<double>& code = {}) const {
    return resolve<double>(name, code, [&](std::string_view t) { return value::parse_length(ctx_, t); });
  }

  std::optional<double> number(std::string_view name) const {
    const value::InheritCall call{ctx_, name};
    return resolve<double>(name, [&](std::string_view t) { return value::parse_plain_number(call, t); });
  }

  std::optional<bool> flag(std::string_view name, const std::optional<bool>& code = {}) const {
    return resolve<bool>(name, code, [](std::string_view t) { return value::parse_bool(t); });
  }

  std::optional<css::Paint> paint(std::string_view name, const std::optional<css::Paint>& code = {}) const {
    const color::Lookup hook = value::lookup_hook(ctx_);
    return resolve<css::Paint>(name, code, [&](std::string_view t) { return value::parse_paint(t, hook); });
  }

  // Fill and stroke: a paint, or explicitly no paint.
  std::optional<std::optional<css::Paint>> optional_paint(std::string_view name,
                                                          const std::optional<std::optional<css::Paint>>& code) const {
    return resolve<std::optional<css::Paint>>(name, code, [&](std::string_view t) -> std::optional<std::optional<css::Paint>> {
      std::optional<value::OptionalPaint> p = value::parse_optional_paint(ctx_, t);
      if (!p) return std::nullopt;
      if (auto* paint = std::get_if<css::Paint>(&*p)) return std::optional<css::Paint>(std::move(*paint));
      return std::optional<css::Paint>();
    });
  }

  // A list property of whatever origin: each top-level comma item read by
  // `convert`, failing items dropped.
  template <class T, class Convert>
  std::vector<T> list(std::string_view name, Convert convert) const {
    std::vector<T> out;
    const DeclaredMap::Entry* entry = ctx_.declared.find(name);
    if (!entry) return out;
    for (std::string_view item : css::split_top_level(entry->value, ',')) {
      if (std::optional<T> v = convert(trim(item))) out.push_back(std::move(*v));
    }
    return out;
  }

  const ConvertContext& context() const { return ctx_; }
  const node::LocalStyle& code() const { return code_; }

 private:
  const ConvertContext& ctx_;
  const node::LocalStyle& code_;
};

// Item i of a list, else its last item, else the fallback.
template <class T>
T pick(const std::vector<T>& items, std::size_t i, const T& fallback) {
  if (items.empty()) return fallback;
  return i < items.size() ? items[i] : items.back();
}

void compute_font(Style& s, const ui::Ui& ui, const node::Node& n, const Style* parent, const DeclaredMap& declared,
                  std::optional<node::NodeId> parent_link) {
  const double inherited_size = parent ? parent->font_size : 13.0;
  if (parent) {
    s.font_family = parent->font_family;
    s.font_size = parent->font_size;
    s.font_weight = parent->font_weight;
    s.italic = parent->italic;
    s.letter_spacing = parent->letter_spacing;
  } else {
    s.font_family = Style::initial()->font_family;
  }
  Origin lowest = Origin::Base;
  if (const std::optional<css::Font>& code = n.style.get().font) {
    // A code-set font replaces the inherited one; only author and inline
    // declarations change it further.
    if (code->family) s.font_family = code->family;
    s.font_size = code->size;
    s.font_weight = code->weight;
    s.italic = code->italic;
    lowest = Origin::Author;
  }
  if (std::optional<std::string_view> text = declared.get("-fx-font-family", lowest)) {
    std::string_view t = trim(*text);
    if (t.starts_with('-')) t = css::resolve_lookup(ui, parent_link, &declared, t);
    const std::string_view family = unquoted(trim(css::split_top_level(t, ',').front()));
    if (!s.font_family || *s.font_family != family) s.font_family = std::make_shared<const std::string>(family);
  }
  if (std::optional<std::string_view> text = declared.get("-fx-font-size", lowest)) {
    if (const std::optional<value::Dimension> d = value::parse_dimension(*text)) {
      switch (d->unit) {
        case value::Unit::Px: s.font_size = d->number; break;
        case value::Unit::Em: s.font_size = d->number * inherited_size; break;
        case value::Unit::Percent: s.font_size = inherited_size * d->number / 100; break;
      }
    }
  }
  if (std::optional<std::string_view> text = declared.get("-fx-font-weight", lowest)) {
    if (const std::optional<std::uint32_t> w = value::parse_font_weight(*text)) s.font_weight = *w;
  }
  if (std::optional<std::string_view> text = declared.get("-fx-font-style", lowest)) s.italic = trim(*text) == "italic";
}

void compute_backgrounds(Style& s, const Converter& c) {
  const ConvertContext& ctx = c.context();
  const DeclaredMap::Entry* entry = ctx.declared.find("-fx-background-color");
  const auto& code = c.code().backgrounds;
  const bool from_author = entry && entry->origin != Origin::Base;
  if (!from_author && code) {
    if (*code) s.backgrounds = **code;
    return;
  }
  if (!entry) return;
  std::string_view text = trim(entry->value);
  bool single_name = text.starts_with('-') && text.find(',') == std::string_view::npos;
  for (std::size_t i = 0; single_name && i < text.size(); ++i) single_name = dori::unicode_space::space_at(text, i) == 0;
  if (single_name) text = css::resolve_lookup(ctx.ui, ctx.parent_link, &ctx.declared, text);

  const std::vector<css::Insets> insets =
      c.list<css::Insets>("-fx-background-insets", [&](std::string_view t) { return value::parse_insets(ctx, t); });
  const std::vector<CornerRadii> radii =
      c.list<CornerRadii>("-fx-background-radius", [&](std::string_view t) { return value::parse_radii(ctx, t); });
  const std::vector<std::string_view> items = css::split_top_level(text, ',');
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::optional<value::OptionalPaint> p = value::parse_optional_paint(ctx, trim(items[i]));
    auto* paint = p ? std::get_if<css::Paint>(&*p) : nullptr;
    if (!paint) continue;  // no paint keeps its place in the numbering
    s.backgrounds.push_back({std::move(*paint), pick(insets, i, css::Insets{}), pick(radii, i, CornerRadii{})});
  }
}

bool has_word(const std::vector<std::string_view>& words, std::string_view w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

void compute_borders(Style& s, const Converter& c) {
  const ConvertContext& ctx = c.context();
  std::string_view colors;
  if (const DeclaredMap::Entry* entry = ctx.declared.find("-fx-border-color")) {
    colors = entry->value;
  } else if (const std::optional<std::string_view> style = ctx.declared.get_author("-fx-border-style");
             style && trim(*style) != "none") {
    colors = "black";
  } else {
    return;
  }
  if (trim(colors) == "null") return;

  std::vector<std::array<css::Paint, 4>> paints;
  for (std::string_view item : css::split_top_level(colors, ',')) {
    if (auto p = value::parse_border_paints(ctx, trim(item))) paints.push_back(std::move(*p));
  }
  const auto insets_of = [&](std::string_view t) { return value::parse_insets(ctx, t); };
  const std::vector<css::Insets> widths = c.list<css::Insets>("-fx-border-width", insets_of);
  const std::vector<css::Insets> insets = c.list<css::Insets>("-fx-border-insets", insets_of);
  const std::vector<CornerRadii> radii =
      c.list<CornerRadii>("-fx-border-radius", [&](std::string_view t) { return value::parse_radii(ctx, t); });
  const std::vector<std::string_view> styles =
      c.list<std::string_view>("-fx-border-style", [](std::string_view t) { return std::optional<std::string_view>(t); });

  for (std::size_t i = 0; i < paints.size(); ++i) {
    const std::string_view style = pick(styles, i, std::string_view("solid"));
    const std::vector<std::string_view> words = value::split_tokens(style);
    if (!words.empty() && (words[0] == "none" || words[0] == "hidden")) continue;
    BorderLayer layer;
    layer.paints = paints[i];
    layer.widths = pick(widths, i, css::Insets{1, 1, 1, 1});
    const double m = std::max({layer.widths.top, layer.widths.right, 1.0});
    if (style.find("dashed") != std::string_view::npos) {
      layer.dashes = {2 * m, 1.4 * m};
    } else if (style.find("dotted") != std::string_view::npos) {
      // Round caps turn the dashes into dots.
      layer.dashes = {m, m};
      layer.round_cap = true;
    }
    if (const std::size_t at = style.find("segments("); at != std::string_view::npos) {
      std::string_view inner = style.substr(at + 9);
      inner = inner.substr(0, inner.find(')'));
      std::vector<double> lengths = value::length_items(ctx, inner);
      if (!lengths.empty()) {
        if (lengths.size() % 2 == 1) {
          const std::vector<double> once = lengths;
          lengths.insert(lengths.end(), once.begin(), once.end());
        }
        layer.dashes = std::move(lengths);
      }
    }
    if (has_word(words, "inside")) {
      layer.placement = StrokePlacement::Inside;
    } else if (has_word(words, "outside")) {
      layer.placement = StrokePlacement::Outside;
    } else if (has_word(words, "centered")) {
      layer.placement = StrokePlacement::Centered;
    }
    for (std::size_t w = 0; w + 1 < words.size(); ++w) {
      if (words[w] == "line-cap" && words[w + 1] == "round") layer.round_cap = true;
    }
    layer.radii = pick(radii, i, CornerRadii{});
    layer.insets = pick(insets, i, css::Insets{});
    s.borders.push_back(std::move(layer));
  }
}

void compute_effect(Style& s, const Converter& c) {
  const ConvertContext& ctx = c.context();
  // An explicit "no effect" is a value (a null pointer), not a failure.
  const std::optional<css::EffectPtr> effect =
      c.resolve<css::EffectPtr>("-fx-effect", c.code().effect, [&](std::string_view t) -> std::optional<css::EffectPtr> {
        const std::string_view word = trim(t);
        if (word == "null" || word == "none") return css::EffectPtr();
        std::optional<css::Shadow> shadow = value::parse_effect(ctx, t);
        if (!shadow) return std::nullopt;
        return std::make_shared<const css::Effect>(css::Effect{*shadow});
      });
  if (effect) s.effect = *effect;
}

// Open shapes are stroked, not filled; a Region has no fill.
void compute_fill_and_stroke(Style& s, const Converter& c, const node::Node& n) {
  const bool open_shape = n.type_name == "Line" || n.type_name == "Path" || n.type_name == "Polyline";
  const css::Paint black = color::Color{0, 0, 0, 1};
  const node::LocalStyle& code = c.code();
  std::optional<std::optional<css::Paint>> fill = c.optional_paint("-fx-fill", code.fill);
  if (fill) {
    s.fill = std::move(*fill);
  } else if (!open_shape && n.kind.tag() != node::KindTag::Region) {
    s.fill = black;
  }
  std::optional<std::optional<css::Paint>> stroke = c.optional_paint("-fx-stroke", code.stroke);
  if (stroke) {
    s.stroke = std::move(*stroke);
  } else if (open_shape) {
    s.stroke = black;
  }
}

}  // namespace

Style compute_style(const ui::Ui& ui, node::NodeId id, css::DeclaredMap declared) {
  css::AncestorReads reads;
  const node::Node& n = *ui.node(id);
  const std::optional<node::NodeId> parent_link = n.parent ? n.parent : n.anchor;
  const node::Node* parent = parent_link ? ui.node(*parent_link) : nullptr;

  Style s;
  compute_font(s, ui, n, parent ? parent->computed.get() : nullptr, declared, parent_link);

  const ConvertContext ctx{ui, declared, s.font_size, parent_link};
  const node::LocalStyle& code = n.style.get();
  const Converter c(ctx, code);
  const auto insets = [&](std::string_view t) { return value::parse_insets(ctx, t); };

  s.padding = c.resolve<css::Insets>("-fx-padding", code.padding, insets).value_or(css::Insets{});
  s.label_padding = c.resolve<css::Insets>("-fx-label-padding", insets).value_or(css::Insets{});
  compute_backgrounds(s, c);
  compute_borders(s, c);

  s.text_fill = c.paint("-fx-text-fill", code.text_fill);
  s.highlight_fill = c.paint("-fx-highlight-fill");
  s.highlight_text_fill = c.paint("-fx-highlight-text-fill");
  s.prompt_text_fill = c.paint("-fx-prompt-text-fill");
  compute_fill_and_stroke(s, c, n);

  s.opacity = c.number("-fx-opacity");
  s.min_width = c.length("-fx-min-width");
  s.min_height = c.length("-fx-min-height");
  s.pref_width = c.length("-fx-pref-width");
  s.pref_height = c.length("-fx-pref-height");
  s.max_width = c.length("-fx-max-width");
  s.max_height = c.length("-fx-max-height");
  s.translate_x = c.length("-fx-translate-x");
  s.translate_y = c.length("-fx-translate-y");
  s.scale_x = c.number("-fx-scale-x");
  s.scale_y = c.number("-fx-scale-y");
  s.rotate = c.number("-fx-rotate");
  s.arc_width = c.length("-fx-arc-width");
  s.arc_height = c.length("-fx-arc-height");

  s.spacing = c.length("-fx-spacing", code.spacing).value_or(0);
  s.hgap = c.length("-fx-hgap", code.hgap).value_or(0);
  s.vgap = c.length("-fx-vgap", code.vgap).value_or(0);
  s.graphic_text_gap = c.length("-fx-graphic-text-gap", code.graphic_text_gap).value_or(4.0);
  s.line_spacing = c.length("-fx-line-spacing", code.line_spacing).value_or(0);
  if (const std::optional<double> spacing = c.length("-fx-letter-spacing")) s.letter_spacing = *spacing;
  s.stroke_width = c.length("-fx-stroke-width", code.stroke_width).value_or(1.0);

  const std::optional<value::ShapeValue> shape =
      c.resolve<value::ShapeValue>("-fx-shape", [](std::string_view t) { return std::optional(value::parse_shape(t)); });
  if (shape) {
    if (auto* text = std::get_if<std::shared_ptr<const std::string>>(&*shape)) s.shape = *text;
  }
  s.scale_shape = c.flag("-fx-scale-shape").value_or(true);
  s.position_shape = c.flag("-fx-position-shape").value_or(true);

  s.dash_array = c.resolve<std::vector<double>>("-fx-stroke-dash-array", value::parse_dash_array);
  s.stroke_line_cap = c.resolve<css::StrokeLineCap>("-fx-stroke-line-cap", code.line_cap, value::parse_line_cap)
                          .value_or(css::StrokeLineCap::Square);
  s.stroke_line_join = c.resolve<css::StrokeLineJoin>("-fx-stroke-line-join", code.line_join, value::parse_line_join)
                           .value_or(css::StrokeLineJoin::Miter);
  s.stroke_type = c.resolve<StrokePlacement>("-fx-stroke-type", code.stroke_type, [](std::string_view t) {
                     return std::optional(value::parse_stroke_type(t));
                   }).value_or(StrokePlacement::Centered);

  compute_effect(s, c);

  s.wrap_text = c.flag("-fx-wrap-text", code.wrap_text).value_or(false);
  s.underline = c.flag("-fx-underline", code.underline).value_or(false);
  s.strikethrough = c.flag("-fx-strikethrough", code.strikethrough).value_or(false);
  s.text_alignment = c.resolve<css::TextAlignment>("-fx-text-alignment", code.text_alignment, value::parse_text_alignment)
                         .value_or(css::TextAlignment::Left);
  s.text_overrun = c.resolve<text::OverrunStyle>("-fx-text-overrun", code.text_overrun, value::parse_overrun)
                       .value_or(text::OverrunStyle::Ellipsis);
  s.content_display =
      c.resolve<css::ContentDisplay>("-fx-content-display", code.content_display, value::parse_content_display)
          .value_or(css::ContentDisplay::Left);
  s.alignment = c.resolve<css::Pos>("-fx-alignment", code.alignment, value::parse_pos);
  s.bounds_type = c.resolve<BoundsType>("-fx-bounds-type", [](std::string_view t) {
                     return std::optional(value::parse_bounds_type(t) ? BoundsType::LogicalVerticalCenter
                                                                       : BoundsType::Logical);
                   }).value_or(BoundsType::Logical);
  s.visibility_hidden =
      c.resolve<bool>("visibility", [](std::string_view t) { return std::optional(value::parse_visibility(t)); })
          .value_or(false);
  s.cursor = c.resolve<css::Cursor>("-fx-cursor", code.cursor, value::parse_cursor);
  s.hbar_policy = c.resolve<css::ScrollBarPolicy>("-fx-hbar-policy", value::parse_scrollbar_policy);
  s.vbar_policy = c.resolve<css::ScrollBarPolicy>("-fx-vbar-policy", value::parse_scrollbar_policy);
  s.fit_to_width = c.flag("-fx-fit-to-width");
  s.fit_to_height = c.flag("-fx-fit-to-height");

  s.declared = std::make_shared<const DeclaredMap>(std::move(declared));
  s.looked_up = reads.take();
  return s;
}

}  // namespace dori_ui::style
