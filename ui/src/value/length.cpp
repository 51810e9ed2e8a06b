/*
 * Reads CSS-like length text into numbers and pixel values, returning nullopt where text can't be
 * read. Text flows through parse_dimension, which trims it and splits off a unit, into
 * parse_number, which must consume its whole input; to_pixels then settles em against the font
 * size. parse_length adds a name lookup as a second try, and the insets and comma list readers
 * build on it, while the radii reader keeps percentages unresolved. Insets and radii fail as a
 * whole on one bad token, whereas the two list readers drop a bad item and go on. Returned string
 * views point into the caller's text and must not outlive it.
 */
#include "dori/ui/value/length.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "css/nesting.hpp"
#include "dori/ui/css/cascade.hpp"

namespace dori_ui::value {

namespace {

double to_pixels(const Dimension& d, double font_size) {
  switch (d.unit) {
    case Unit::Em: return std::floor(d.number * font_size * 10 + 0.5) / 10;
    // A percentage still counts as a readable length, so parse_length takes this zero and does not
    // go on to look the text up as a name.
    case Unit::Percent: return d.number / 100 * 0.0;  // no reference length here
    case Unit::Px: break;
  }
  return d.number;
}

std::optional<double> length_of(std::string_view text, double font_size) {
  const std::optional<Dimension> d = parse_dimension(text);
  return d ? std::optional<double>(to_pixels(*d, font_size)) : std::nullopt;
}

}  // namespace

std::optional<std::string_view> function_arguments(std::string_view text, std::string_view name) {
  // A longer word with the same beginning passes this test but fails at the '(' check below. White
  // space may stand before '(' and after the final ')'. Empty parentheses give an empty view,
  // which differs from nullopt.
  if (!text.starts_with(name)) return std::nullopt;
  const std::string_view rest = text.substr(name.size());
  std::size_t i = 0;
  while (std::size_t n = dori::unicode_space::space_at(rest, i)) i += n;
  if (i >= rest.size() || rest[i] != '(') return std::nullopt;
  std::string_view args = rest.substr(i + 1);
  args.remove_suffix(dori::unicode_space::trailing_space_bytes(args));
  if (!args.ends_with(')')) return std::nullopt;
  args.remove_suffix(1);
  return args;
}

std::optional<double> parse_number(std::string_view text) {
  std::string_view body = text;
  // from_chars takes a leading '-' but no '+', so the plus is removed here. Without the second
  // sign test "+-5" would then read as -5.
  if (body.starts_with('+')) {
    body.remove_prefix(1);
    if (body.starts_with('+') || body.starts_with('-')) return std::nullopt;
  }
  // from_chars also reads "nan(...)", which is no number here.
  if (body.empty() || body.find('(') != std::string_view::npos) return std::nullopt;
  const char* end = body.data() + body.size();
  double v = 0;
  const auto [stop, error] = std::from_chars(body.data(), end, v);
  // Anything left over refuses the text, so "12x" is no number. This comes before the range check,
  // so "1e999x" is refused too.
  if (stop != end) return std::nullopt;
  // from_chars leaves v untouched when out of range, so strtod supplies the limit value: infinity
  // for "1e999", zero for "1e-999". The copy is needed because strtod wants a terminated string.
  if (error == std::errc::result_out_of_range) return std::strtod(std::string(body).c_str(), nullptr);
  if (error != std::errc()) return std::nullopt;
  return v;
}

std::optional<Dimension> parse_dimension(std::string_view input) {
  const std::string_view t = trim(input);
  Unit unit = Unit::Px;
  std::string_view number = t;
  // A bare number counts as pixels. A unit with nothing before it leaves an empty number, which
  // parse_number refuses, and the second trim lets "12 px" through.
  if (t.size() >= 2) {
    if (t.ends_with("em")) {
      unit = Unit::Em;
      number = t.substr(0, t.size() - 2);
    } else if (t.ends_with('%')) {
      unit = Unit::Percent;
      number = t.substr(0, t.size() - 1);
    } else if (t.ends_with("px")) {
      number = t.substr(0, t.size() - 2);
    }
  } else if (t == "%") {
    unit = Unit::Percent;
    number = {};
  }
  const std::optional<double> n = parse_number(trim(number));
  if (!n) return std::nullopt;
  return Dimension{*n, unit};
}

std::optional<double> parse_length(const style::ConvertContext& context, std::string_view text) {
  // A literal length wins over a name. The looked-up text goes to length_of and not back into this
  // function, so no cycle of names can recurse here.
  if (std::optional<double> v = length_of(text, context.font_size)) return v;
  // A looked-up name, resolved once.
  const std::optional<std::string_view> found =
      css::lookup_value(context.ui, context.parent_link, &context.declared, trim(text));
  return found ? length_of(*found, context.font_size) : std::nullopt;
}

std::optional<css::Insets> parse_insets(const style::ConvertContext& context, std::string_view text) {
  std::vector<double> values;
  for (std::string_view token : dori::unicode_space::split(text)) {
    const std::optional<double> v = parse_length(context, token);
    // One unreadable token refuses the whole value, so no partial insets come out.
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  const std::optional<std::array<double, 4>> four = expand_four(values);
  if (!four) return std::nullopt;
  return css::Insets{(*four)[0], (*four)[1], (*four)[2], (*four)[3]};
}

std::optional<style::CornerRadii> parse_radii(const style::ConvertContext& context, std::string_view text) {
  std::vector<Dimension> values;
  // Without a '/' find gives npos and the whole text is read; with one, "4 8 / 2" yields the
  // tokens 4 and 8.
  for (std::string_view token : dori::unicode_space::split(text.substr(0, text.find('/')))) {
    std::optional<Dimension> d = parse_dimension(token);
    if (!d) return std::nullopt;
    // Em is settled now, while the font size is at hand. Percent stays a Dimension because the box
    // it refers to isn't known here.
    if (d->unit == Unit::Em) d = Dimension{to_pixels(*d, context.font_size), Unit::Px};
    values.push_back(*d);
  }
  const std::optional<std::array<Dimension, 4>> four = expand_four(values);
  if (!four) return std::nullopt;
  return style::CornerRadii{*four};
}

std::optional<std::vector<double>> parse_dash_array(std::string_view text) {
  std::vector<double> out;
  std::size_t start = 0;
  // i runs one past the end so that the last number is flushed like the others. In "5, 3" the
  // comma and the space each end an item; the empty one between them fails to parse and is
  // skipped, giving {5, 3}.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ' ') continue;
    if (std::optional<double> v = parse_number(trim(text.substr(start, i - start)))) out.push_back(*v);
    start = i + 1;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::vector<double> length_items(const style::ConvertContext& context, std::string_view text) {
  std::vector<double> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Unreadable items are left out, so later ones move up and an index in the result need not
    // match the position in the text. The result may be empty.
    if (std::optional<double> v = parse_length(context, trim(item))) out.push_back(*v);
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

std::vector<std::string_view> split_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  css::Nesting nesting;
  // npos marks that no token is open; otherwise start is the open token's first byte.
  std::size_t start = std::string_view::npos;
  std::size_t i = 0;
  while (i < text.size()) {
    // White space splits only outside nesting, so "rgb(1, 2, 3) red" gives two tokens. The space
    // may take several bytes, hence the step by its length.
    const std::size_t space = nesting.top_level() ? dori::unicode_space::space_at(text, i) : 0;
    if (space > 0) {
      if (start != std::string_view::npos) out.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
      i += space;
      continue;
    }
    if (start == std::string_view::npos) start = i;
    nesting.step(text[i]);
    ++i;
  }
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

}  // namespace dori_ui::value
