#include "dori/ui/css/declared.hpp"

#include <algorithm>
#include <charconv>

#include "dori/ascii.hpp"
#include "dori/ui/css/stylesheet.hpp"
#include "dori/ui/value/keywords.hpp"
#include "dori/ui/value/length.hpp"

namespace dori_ui::css {

namespace {

// The shortest decimal form of a number: "12", "1.5".
std::string shortest(double v) {
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, result.ptr);
}

std::string_view unquoted(std::string_view t) {
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) return t.substr(1, t.size() - 2);
  return t;
}

// The "-fx-font" shorthand: style, weight, size with its unit, family.
void put_font(DeclaredMap& map, std::string_view value, Origin origin) {
  const std::vector<std::string_view> tokens = value::split_tokens(value);
  bool italic = false;
  std::optional<std::uint32_t> weight;
  std::optional<value::Dimension> size;
  std::optional<std::string_view> family;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    if (dori::ascii::equal_ignoring_case(token, "italic") || dori::ascii::equal_ignoring_case(token, "oblique")) {
      italic = true;
      continue;
    }
    if (const std::optional<std::uint32_t> w = value::parse_font_weight(token)) {
      // "700" is a weight, "12" a size.
      const std::optional<double> number = value::parse_number(token);
      if (!number || *number >= 100) {
        weight = w;
        continue;
      }
    }
    if (const std::optional<value::Dimension> d = value::parse_dimension(token)) {
      size = d;
      if (i + 1 < tokens.size()) {
        // From the first place the next token's text occurs.
        const std::string_view rest = value.substr(value.find(tokens[i + 1]));
        family = unquoted(value::trim(split_top_level(rest, ',').front()));
      }
      break;
    }
  }
  if (italic) map.put("-fx-font-style", "italic", origin);
  map.put("-fx-font-weight", weight ? map.own(std::to_string(*weight)) : std::string_view("400"), origin);
  if (!size) return;
  const std::string_view unit = size->unit == value::Unit::Em ? "em" : size->unit == value::Unit::Percent ? "%" : "px";
  map.put("-fx-font-size", map.own(shortest(size->number) + std::string(unit)), origin);
  if (family) map.put("-fx-font-family", map.own(std::string(*family)), origin);
}

}  // namespace

namespace {

// Shorter names first, so that most comparisons end at the lengths.
bool before(std::string_view a, std::string_view b) { return a.size() != b.size() ? a.size() < b.size() : a < b; }

template <class Entries>
auto lower_bound(Entries& entries, std::string_view name) {
  return std::lower_bound(entries.begin(), entries.end(), name,
                          [](const DeclaredMap::Named& e, std::string_view n) { return before(e.name, n); });
}

}  // namespace

void DeclaredMap::put(std::string_view name, std::string_view value, Origin origin) {
  auto it = lower_bound(entries_, name);
  if (it != entries_.end() && it->name == name) {
    it->entry = {value, origin};
  } else {
    entries_.insert(it, {name, {value, origin}});
  }
}

const DeclaredMap::Entry* DeclaredMap::find(std::string_view name) const {
  auto it = lower_bound(entries_, name);
  return it != entries_.end() && it->name == name ? &it->entry : nullptr;
}

std::optional<std::string_view> DeclaredMap::get(std::string_view name, Origin lowest) const {
  const Entry* e = find(name);
  if (!e || e->origin < lowest || e->value == "inherit") return std::nullopt;
  return e->value;
}

std::optional<std::string_view> DeclaredMap::get_author(std::string_view name) const {
  const Entry* e = find(name);
  if (!e || e->origin == Origin::Base) return std::nullopt;
  return e->value;
}

std::optional<std::string_view> DeclaredMap::get_base(std::string_view name) const {
  const Entry* e = find(name);
  if (!e || e->origin != Origin::Base) return std::nullopt;
  return e->value;
}

void DeclaredMap::keep(std::shared_ptr<const void> owner) { owners_.push_back(std::move(owner)); }

std::string_view DeclaredMap::own(std::string text) { return texts_.emplace_front(std::move(text)); }

void for_each_difference(const DeclaredMap& a, const DeclaredMap& b, const std::function<void(std::string_view)>& changed) {
  const std::span<const DeclaredMap::Named> x = a.entries();
  const std::span<const DeclaredMap::Named> y = b.entries();
  std::size_t i = 0, j = 0;
  while (i < x.size() || j < y.size()) {
    if (j == y.size() || (i < x.size() && before(x[i].name, y[j].name))) {
      changed(x[i++].name);
    } else if (i == x.size() || before(y[j].name, x[i].name)) {
      changed(y[j++].name);
    } else {
      if (x[i].entry.value != y[j].entry.value) changed(x[i].name);
      ++i;
      ++j;
    }
  }
}

void put_declaration(DeclaredMap& map, std::string_view name, std::string_view value, Origin origin) {
  if (name == "-fx-font") {
    put_font(map, value, origin);
  } else {
    map.put(name, value, origin);
  }
}

}  // namespace dori_ui::css
