/*
 * Reads paint text, meaning colours, linear and radial gradients, border paints and shadows, into
 * the css value types. paint_at is the centre: it tries the gradient functions, then a colour,
 * then asks the lookup hook for a name and starts again on the text found. Both gradient readers
 * consume their leading settings piece by piece and hand the remaining pieces to parse_stops,
 * which reads colours and fills in missing offsets. A part that can't be read makes the whole
 * paint nullopt.
 */
#include "dori/ui/value/paint.hpp"

#include "dori/ui/css/cascade.hpp"
#include "dori/ui/css/stylesheet.hpp"
#include "dori/ui/value/length.hpp"

namespace dori_ui::value {

namespace {

using css::Paint;

// Percent as a fraction; pixels and em as written.
double coordinate(const Dimension& d) { return d.unit == Unit::Percent ? d.number / 100 : d.number; }

// The space after the word is required, so a stop such as "tomato 10%" isn't taken for the
// direction word "to". Callers rely on it too: they cut word length plus one, as in substr(3)
// after "to".
bool has_prefix(std::string_view text, std::string_view word) {
  return text.size() > word.size() && text.starts_with(word) && text[word.size()] == ' ';
}

// The stop items of a gradient start at `first`.
std::vector<std::string_view> items_from(const std::vector<std::string_view>& pieces, std::size_t first) {
  return first < pieces.size() ? std::vector<std::string_view>(pieces.begin() + static_cast<std::ptrdiff_t>(first), pieces.end())
                               : std::vector<std::string_view>{};
}

std::optional<Paint> linear_gradient(std::string_view args, const color::Lookup& hook) {
  const std::vector<std::string_view> pieces = css::split_top_level(args, ',');
  css::LinearGradient g;
  std::size_t next = 0;
  const std::string_view first = trim(pieces[0]);
  if (has_prefix(first, "to")) {
    const std::vector<std::string_view> words = dori::unicode_space::split(first.substr(3));
    auto any = [&](std::string_view w) { return std::find(words.begin(), words.end(), w) != words.end(); };
    // All four are cleared first, so an axis the words don't mention stays flat instead of keeping
    // the struct's default. "to right" runs (0,0) to (1,0), and "to bottom left" runs (1,0) to
    // (0,1).
    g.start_x = g.end_x = 0;
    g.start_y = g.end_y = 0;
    if (any("right")) {
      g.end_x = 1;
    } else if (any("left")) {
      g.start_x = 1;
    }
    if (any("bottom")) {
      g.end_y = 1;
    } else if (any("top")) {
      g.start_y = 1;
    }
    next = 1;
  } else if (has_prefix(first, "from")) {
    const std::vector<std::string_view> words = dori::unicode_space::split(first.substr(5));
    if (words.size() < 5) return std::nullopt;
    std::array<Dimension, 4> d{};
    // In "from 0% 0% to 100% 50%" the words after "from" are x, y, the joining word, x, y. Index 2
    // is stepped over without being looked at, and words past the fifth are ignored.
    const std::array<std::size_t, 4> at{0, 1, 3, 4};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::optional<Dimension> v = parse_dimension(words[at[i]]);
      if (!v) return std::nullopt;
      d[i] = *v;
    }
    g.start_x = coordinate(d[0]);
    g.start_y = coordinate(d[1]);
    g.end_x = coordinate(d[2]);
    g.end_y = coordinate(d[3]);
    // A single coordinate in pixels or em is enough to make this false.
    g.proportional = std::all_of(d.begin(), d.end(), [](const Dimension& x) { return x.unit == Unit::Percent; });
    next = 1;
  }
  // The first piece that is neither word begins the stops, and next is left pointing at it.
  for (; next < pieces.size(); ++next) {
    const std::string_view word = trim(pieces[next]);
    if (word == "repeat") {
      g.repeat = true;
    } else if (word == "reflect") {
      g.reflect = true;
    } else {
      break;
    }
  }
  // With no pieces left the item list is empty, and parse_stops refuses it as fewer than two
  // stops.
  std::optional<std::vector<css::Stop>> stops = parse_stops(items_from(pieces, next), hook);
  if (!stops) return std::nullopt;
  g.stops = std::move(*stops);
  return Paint{std::make_shared<const css::LinearGradient>(std::move(g))};
}

std::optional<Paint> radial_gradient(std::string_view args, const color::Lookup& hook) {
  const std::vector<std::string_view> pieces = css::split_top_level(args, ',');
  css::RadialGradient g;
  std::size_t next = 0;
  // The settings may come in any order, and a repeated one overwrites the earlier. The first piece
  // that matches none of them starts the stops.
  for (; next < pieces.size(); ++next) {
    const std::string_view piece = trim(pieces[next]);
    if (has_prefix(piece, "focus-angle")) {
      std::string_view rest = trim(piece.substr(12));
      while (rest.ends_with("deg")) rest.remove_suffix(3);
      // With "deg" stripped the rest must be a plain number: "45deg" and "45" both give 45, and
      // another unit refuses the gradient.
      const std::optional<double> angle = parse_number(rest);
      if (!angle) return std::nullopt;
      g.focus_angle = *angle;
    } else if (has_prefix(piece, "focus-distance")) {
      const std::string_view rest = trim(piece.substr(15));
      const std::optional<double> n =
          rest.ends_with('%') ? parse_number(trim(rest.substr(0, rest.size() - 1))) : parse_number(rest);
      if (!n) return std::nullopt;
      // Stored as a fraction either way: "30%" and "0.3" both give 0.3.
      g.focus_distance = rest.ends_with('%') ? *n / 100 : *n;
    } else if (has_prefix(piece, "center")) {
      const std::vector<std::string_view> words = dori::unicode_space::split(piece.substr(7));
      if (words.size() < 2) return std::nullopt;
      const std::optional<Dimension> x = parse_dimension(words[0]);
      const std::optional<Dimension> y = parse_dimension(words[1]);
      if (!x || !y) return std::nullopt;
      g.center_x = coordinate(*x);
      g.center_y = coordinate(*y);
      // Both coordinates must be percentages for the centre to count as proportional; the radius
      // has a flag of its own.
      g.center_proportional = x->unit == Unit::Percent && y->unit == Unit::Percent;
    } else if (has_prefix(piece, "radius")) {
      const std::optional<Dimension> r = parse_dimension(piece.substr(7));
      if (!r) return std::nullopt;
      g.radius = coordinate(*r);
      g.radius_proportional = r->unit == Unit::Percent;
    } else if (piece != "repeat" && piece != "reflect") {
      break;
    }
  }
  std::optional<std::vector<css::Stop>> stops = parse_stops(items_from(pieces, next), hook);
  if (!stops) return std::nullopt;
  g.stops = std::move(*stops);
  return Paint{std::make_shared<const css::RadialGradient>(std::move(g))};
}

// A name standing for a paint is read again in full; the depth ends a
// cycle of names.
std::optional<Paint> paint_at(std::string_view text, const color::Lookup& hook, unsigned depth) {
  // At depth kMaxDepth the text is still read, but a name found there leads to a call that stops
  // here. A name that refers to itself therefore ends as nullopt.
  if (depth > color::kMaxDepth) return std::nullopt;
  const std::string_view t = trim(text);
  if (auto args = function_arguments(t, "linear-gradient")) return linear_gradient(*args, hook);
  if (auto args = function_arguments(t, "radial-gradient")) return radial_gradient(*args, hook);
  // Literal forms come before the lookup, so a name spelled like a colour is read as the colour.
  if (std::optional<color::Color> c = color::parse_color(t, hook, 0)) return Paint{*c};
  if (!hook) return std::nullopt;
  const std::optional<std::string_view> found = hook(t);
  if (!found) return std::nullopt;
  return paint_at(*found, hook, depth + 1);
}

// The start of the last white-space character of `text` and its length.
std::optional<std::pair<std::size_t, std::size_t>> last_space(std::string_view text) {
  std::optional<std::pair<std::size_t, std::size_t>> found;
  // The scan runs forward because a space may be several bytes long, and space_at tells its length
  // only from its first byte. Of a run of spaces the last one is reported.
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = dori::unicode_space::space_at(text, i)) {
      found = {i, n};
      i += n;
    } else {
      ++i;
    }
  }
  return found;
}

}  // namespace

color::Lookup lookup_hook(const style::ConvertContext& context) {
  // The context is captured by reference, so the returned hook must not be used after the context
  // is gone. The functions here use it up before they return.
  return [&context](std::string_view name) {
    return css::lookup_value(context.ui, context.parent_link, &context.declared, name);
  };
}

std::optional<css::Paint> parse_paint(std::string_view text, const color::Lookup& hook) { return paint_at(text, hook, 0); }

std::optional<std::vector<css::Stop>> parse_stops(const std::vector<std::string_view>& items, const color::Lookup& hook) {
  std::vector<css::Stop> stops;
  std::vector<bool> has_offset;
  for (std::string_view item : items) {
    const std::string_view t = trim(item);
    std::string_view color_text = t;
    std::optional<double> offset;
    // Only the last word can be an offset: "red 50%" splits into red and 0.5. In "rgb(1, 2, 3)"
    // the last word is "3)", which is no number, so the whole item stays the colour.
    if (const auto space = last_space(t)) {
      const std::string_view word = t.substr(space->first + space->second);
      const bool percent = word.ends_with('%');
      const std::optional<double> number = percent ? std::nullopt : parse_number(word);
      if (percent || number) {
        // A word ending in '%' is cut from the colour even if its number can't be read; such a
        // stop then counts as having no offset.
        color_text = trim(t.substr(0, space->first));
        if (percent) {
          if (std::optional<double> n = parse_number(trim(word.substr(0, word.size() - 1)))) offset = *n / 100;
        } else {
          offset = number;
        }
      }
    }
    const std::optional<color::Color> c = color::parse_color(color_text, hook, 0);
    if (!c) return std::nullopt;
    // The 0 is a placeholder. has_offset remembers that it wasn't given, so an explicit 0 can be
    // told from a gap.
    stops.push_back({*c, offset.value_or(0)});
    has_offset.push_back(offset.has_value());
  }
  if (stops.size() < 2) return std::nullopt;
  // Giving both ends an offset is what makes the filling loop below work: a run of gaps then has a
  // neighbour on either side, and the search for its end can't leave the vector.
  if (!has_offset.front()) {
    stops.front().offset = 0;
    has_offset.front() = true;
  }
  if (!has_offset.back()) {
    stops.back().offset = 1;
    has_offset.back() = true;
  }
  // Runs without offsets are spread evenly between their neighbours.
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (has_offset[i]) continue;
    std::size_t end = i;
    while (!has_offset[end]) ++end;
    // The stop before i has its final offset, given or just filled. For offsets 0, gap, gap, 1: i
    // = 1, end = 3, n = 2, so the gaps become 1/3 and 2/3.
    const double a = stops[i - 1].offset;
    const double b = stops[end].offset;
    const double n = static_cast<double>(end - i);
    for (std::size_t k = i; k < end; ++k) stops[k].offset = a + static_cast<double>(k - i + 1) * (b - a) / (n + 1);
    i = end;
  }
  return stops;
}

std::optional<OptionalPaint> parse_optional_paint(const style::ConvertContext& context, std::string_view text) {
  const std::string_view t = trim(text);
  // Tells "no paint wanted" from "can't be read", which is nullopt. The test precedes the lookup,
  // so neither word can serve as a name.
  if (t == "null" || t == "none") return OptionalPaint{NoPaint{}};
  std::optional<Paint> p = parse_paint(t, lookup_hook(context));
  if (!p) return std::nullopt;
  return OptionalPaint{std::move(*p)};
}

std::optional<std::array<css::Paint, 4>> parse_border_paints(const style::ConvertContext& context,
                                                             std::string_view text) {
  const color::Lookup hook = lookup_hook(context);
  std::vector<Paint> paints;
  // split_tokens keeps spaces inside parentheses, so a gradient or rgb() stays one token; a plain
  // white-space split would tear it apart.
  for (std::string_view token : split_tokens(text)) {
    std::optional<Paint> p = parse_paint(token, hook);
    if (!p) return std::nullopt;
    paints.push_back(std::move(*p));
  }
  return expand_four(paints);
}

std::optional<css::Shadow> parse_effect(const style::ConvertContext& context, std::string_view text) {
  const std::string_view t = trim(text);
  css::Shadow shadow;
  std::optional<std::string_view> args = function_arguments(t, "dropshadow");
  if (!args) {
    args = function_arguments(t, "innershadow");
    shadow.inner = true;
  }
  if (!args) return std::nullopt;
  const std::vector<std::string_view> pieces = css::split_top_level(*args, ',');
  // The first argument is required but not read. "dropshadow(gaussian, black, 10, 0.5, 2, 3)"
  // gives colour black, radius 10, spread 0.5 and offset (2, 3); arguments past the sixth are
  // ignored.
  if (pieces.size() < 6) return std::nullopt;
  const std::optional<color::Color> c = color::parse_color(trim(pieces[1]), lookup_hook(context), 0);
  if (!c) return std::nullopt;
  shadow.color = *c;
  // The order of these pointers is the order of arguments 2 to 5. parse_number takes no unit, so
  // "10px" refuses the effect.
  std::array<double*, 4> numbers{&shadow.radius, &shadow.spread, &shadow.offset_x, &shadow.offset_y};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<double> n = parse_number(trim(pieces[i + 2]));
    if (!n) return std::nullopt;
    *numbers[i] = *n;
  }
  return shadow;
}

}  // namespace dori_ui::value
