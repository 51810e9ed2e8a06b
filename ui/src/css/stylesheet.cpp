#include "dori/ui/css/stylesheet.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "dori/ascii.hpp"
#include "css/nesting.hpp"
#include "dori/ui/css/cascade.hpp"
#include "dori/unicode_space.hpp"

namespace dori_ui::css {

namespace {

using dori::unicode_space::trim;

constexpr std::string_view kImportant = "!important";

// The text with every comment cut out, textually: a "/*" inside quotes
// starts a comment too, and an unclosed one runs to the end.
std::string strip_comments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find("/*", pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, open - pos));
    const std::size_t close = text.find("*/", open + 2);
    if (close == std::string_view::npos) break;
    pos = close + 2;
  }
  return out;
}

bool identifier_char(UChar32 c) {
  if (c == '-' || c == '_' || c == '*') return true;
  if (u_isUAlphabetic(c)) return true;
  const std::int8_t type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void close_part(Compound& compound, char kind, std::string& part) {
  if (part.empty()) return;
  switch (kind) {
    case '#': compound.id = std::move(part); break;
    case '.': compound.classes.push_back(std::move(part)); break;
    case ':':
      if (const std::optional<std::uint32_t> bit = pseudo_class_bit(part)) {
        compound.pseudo_bits |= *bit;
      } else {
        compound.custom_pseudo_classes.push_back(part);
      }
      compound.pseudo_classes.push_back(std::move(part));
      break;
    default:
      if (part == "*") {
        compound.type_name.reset();
      } else {
        compound.type_name = std::move(part);
      }
  }
  part.clear();
}

std::optional<Compound> parse_compound(std::string_view token) {
  Compound compound;
  std::string part;
  char kind = 't';
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(token.size());
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(token.data()), i, length, c);
    if (c == '#' || c == '.' || c == ':') {
      close_part(compound, kind, part);
      kind = static_cast<char>(c);
    } else if (c >= 0 && identifier_char(c)) {
      part.append(token.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else {
      return std::nullopt;
    }
  }
  close_part(compound, kind, part);
  return compound;
}

void count(const Compound& c, Specificity& s) {
  if (c.id) ++s.ids;
  s.classes += static_cast<std::uint32_t>(c.classes.size() + c.pseudo_classes.size());
  if (c.type_name) ++s.types;
}

// One selector of a list; nothing when it is invalid or empty.
std::optional<Rule> parse_selector(std::string_view piece) {
  const std::string expanded = expand_child_combinators(trim(piece));
  std::vector<std::pair<Compound, bool>> compounds;  // with the pending child flag
  bool child = false;
  for (std::string_view token : dori::unicode_space::split(expanded)) {
    if (token == ">") {
      child = true;
      continue;
    }
    std::optional<Compound> compound = parse_compound(token);
    if (!compound) return std::nullopt;
    compounds.emplace_back(std::move(*compound), child);
    child = false;
  }
  if (compounds.empty()) return std::nullopt;
  Rule rule;
  rule.subject = std::move(compounds.back().first);
  count(rule.subject, rule.specificity);
  rule.subject_names.add(rule.subject);
  // Each step takes the flag recorded with the compound to its right.
  for (std::size_t i = compounds.size() - 1; i-- > 0;) {
    AncestorStep step{std::move(compounds[i].first), compounds[i + 1].second, {}};
    count(step.compound, rule.specificity);
    step.names.add(step.compound);
    rule.ancestor_names.add(step.names);
    rule.ancestors.push_back(std::move(step));
  }
  return rule;
}

}  // namespace

std::vector<std::string_view> split_top_level(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  Nesting nesting;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == separator && nesting.top_level()) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    } else {
      nesting.step(text[i]);
    }
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string expand_child_combinators(std::string_view selector) {
  std::string out;
  out.reserve(selector.size() + 8);
  for (char c : selector) {
    if (c == '>') {
      out += " > ";
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<Declaration> parse_declarations(std::string_view text) {
  std::vector<Declaration> out;
  for (std::string_view piece : split_top_level(text, ';')) {
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = trim(piece.substr(colon + 1));
    while (value.ends_with(kImportant)) value.remove_suffix(kImportant.size());
    value = trim(value);
    if (value.empty()) continue;
    out.push_back({dori::ascii::lower(trim(piece.substr(0, colon))), std::string(value)});
  }
  return out;
}

void parse_stylesheet(Stylesheet& sheet, std::string_view input) {
  const std::string text = strip_comments(input);
  const std::string_view view = text;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = view.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = view.find('}', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view selectors = view.substr(pos, open - pos);
    const auto block = static_cast<std::uint32_t>(sheet.blocks.size());
    sheet.blocks.push_back(parse_declarations(view.substr(open + 1, close - open - 1)));
    std::size_t from = 0;
    while (true) {
      const std::size_t comma = selectors.find(',', from);
      const std::string_view piece = selectors.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
      if (std::optional<Rule> rule = parse_selector(piece)) {
        rule->block = block;
        rule->index = static_cast<std::uint32_t>(sheet.rules.size());
        const std::string key = rule->subject.classes.empty() ? std::string() : rule->subject.classes.back();
        sheet.class_index[key].push_back(rule->index);
        for (const AncestorStep& step : rule->ancestors) {
          sheet.ancestor_bits |= step.compound.pseudo_bits;
          sheet.ancestor_classes.insert(step.compound.classes.begin(), step.compound.classes.end());
          if (step.compound.id) sheet.ancestor_ids.insert(*step.compound.id);
        }
        sheet.rules.push_back(std::move(*rule));
      }
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    pos = close + 1;
  }
}

}  // namespace dori_ui::css
