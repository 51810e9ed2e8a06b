// The inline-markup scanner: the cases the markup rules name, the same runs
// as the step-by-step reading of the rules over many generated texts, and
// the link rule's byte counts.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dori/launcher/screens/news/news_ui/rich_text.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::news::news_ui {
namespace {

using dori_ui::node::NodeId;

Run plain(std::string text) { return Run{RunKind::Plain, std::move(text), {}}; }
Run bold(std::string text) { return Run{RunKind::Bold, std::move(text), {}}; }
Run italic(std::string text) { return Run{RunKind::Italic, std::move(text), {}}; }
Run code(std::string text) { return Run{RunKind::Code, std::move(text), {}}; }
Run linked(std::string text, std::string url) { return Run{RunKind::Link, std::move(text), std::move(url)}; }

std::string shown(const std::vector<Run>& list) {
  std::string out;
  for (const Run& r : list) out += "[" + std::to_string(static_cast<int>(r.kind)) + ":" + r.text + "|" + r.url + "]";
  return out;
}

TEST(NewsMarkup, RunsOfTheRulesCases) {
  const struct {
    std::string text;
    std::vector<news_ui::Run> runs;
  } cases[] = {
      {"**bold**", {bold("bold")}},
      {"**a*", {italic("*a")}},
      {"****", {italic("*"), plain("*")}},
      {"**", {plain("**")}},
      {"`", {plain("`")}},
      {"``", {plain("``")}},
      {"`x`", {code("x")}},
      {"*x*", {italic("x")}},
      {"a **b** c", {plain("a "), bold("b"), plain(" c")}},
      {"[site](https://x) and more", {linked("site", "https://x"), plain(" and more")}},
      {"[a](b) [c](http://d)", {linked("a](b) [c", "http://d")}},
      {"[x](https://)", {plain("[x](https://)")}},
      {"[x](http://)", {plain("[x](http://)")}},
      {"[x](http://x y)", {plain("[x](http://x y)")}},
      {"[x](http://x", {plain("[x](http://x")}},
      {"[x](ftp://files)", {plain("[x](ftp://files)")}},
      {"[x](http://a\xe3\x80\x80" "b)", {plain("[x](http://a\xe3\x80\x80" "b)")}},  // an ideographic space ends it
      {"[x](http://a)b)", {linked("x", "http://a"), plain("b)")}},
      {"[](http://x)", {plain("[](http://x)")}},  // a label needs a character
      {"**a\nb**", {plain("**a\nb**")}},
      {"*a\nb*", {plain("*a\nb*")}},
      {"[x\n](http://y)", {plain("[x\n](http://y)")}},
      {"\n", {plain("\n")}},
      {"", {}},
      {"`**x**`", {code("**x**")}},  // nothing nests
      {"**`x`**", {bold("`x`")}},
      {"é*é*", {plain("é"), italic("é")}},
      {"*é*é", {italic("é"), plain("é")}},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(runs(c.text)), shown(c.runs)) << c.text;
}

TEST(NewsMarkup, FindMarkerNeedsContentAndStopsAtALineFeed) {
  const struct {
    std::string text;
    std::size_t from;
    const char* marker;
    std::optional<std::size_t> at;
  } cases[] = {
      {"a*", 0, "*", 1},   {"**", 0, "*", 1},    {"*", 0, "*", std::nullopt}, {"", 0, "*", std::nullopt},
      {"\n*", 0, "*", std::nullopt}, {"a\n*", 0, "*", std::nullopt}, {"é*", 0, "*", 2}, {"ab](", 0, "](", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(find_marker(c.text, c.from, c.marker), c.at) << c.text;
}

// The rules read step by step: the marker search at each position, the
// next "](" tried after a failed address.
std::size_t char_bytes(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(n, text.size() - i);
}

std::optional<std::pair<Run, std::size_t>> link_at(std::string_view text, std::size_t i) {
  for (std::optional<std::size_t> j = find_marker(text, i + 1, "]("); j; j = find_marker(text, *j + 1, "](")) {
    const std::size_t u = *j + 2;
    const std::string_view rest = text.substr(u);
    const std::size_t prefix = rest.starts_with("http://") ? 7 : rest.starts_with("https://") ? 8 : 0;
    if (prefix == 0) continue;
    std::size_t end = u;
    while (end < text.size() && text[end] != ')' && dori::unicode_space::space_at(text, end) == 0) {
      end += char_bytes(text, end);
    }
    if (end - u > prefix && end < text.size() && text[end] == ')') {
      Run run = linked(std::string(text.substr(i + 1, *j - i - 1)), std::string(text.substr(u, end - u)));
      return std::pair{std::move(run), end + 1};
    }
  }
  return std::nullopt;
}

std::vector<Run> step_by_step(std::string_view text) {
  std::vector<Run> out;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::optional<std::pair<news_ui::Run, std::size_t>> found;
    const auto closed = [&](RunKind kind, std::size_t from, const char* marker) {
      if (const auto j = find_marker(text, from, marker)) {
        found = std::pair{Run{kind, std::string(text.substr(from, *j - from)), {}}, *j + std::string_view(marker).size()};
      }
    };
    if (text.substr(i).starts_with("**")) closed(RunKind::Bold, i + 2, "**");
    if (!found && text[i] == '`') closed(RunKind::Code, i + 1, "`");
    if (!found && text[i] == '[') found = link_at(text, i);
    if (!found && text[i] == '*') closed(RunKind::Italic, i + 1, "*");
    if (!found) {
      i += char_bytes(text, i);
      continue;
    }
    if (start < i) out.push_back(plain(std::string(text.substr(start, i - start))));
    out.push_back(found->first);
    start = i = found->second;
  }
  if (start < text.size()) out.push_back(plain(std::string(text.substr(start))));
  return out;
}

TEST(NewsMarkup, TheSameRunsAsTheRulesReadStepByStep) {
  const std::vector<std::string> pieces = {"*",  "**", "`", "[",     "]",        "(",  ")", "](", "http://",
                                           "https://", "x", " ", "\n", "\xc3\xa9", "\xe3\x80\x80"};
  std::mt19937 random(131);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 14);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int k = length(random); k > 0; --k) text += pieces[piece(random)];
    ASSERT_EQ(shown(runs(text)), shown(step_by_step(text))) << text;
  }
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A text makes kMostRuns runs at most, and a TextFlow node each: at the
// bound it stops with "…"; a paragraph within it reads as marked.
TEST(NewsMarkup, ATextMakesBoundedRunsAndNodes) {
  const struct {
    const char* name;
    std::string text;
    bool bounded;
  } cases[] = {
      {"200 KB of italic words", repeated("*a* ", 50'000), true},
      {"200 KB of links", repeated("[a](https://x.y)", 12'500), true},
      {"200 KB of code without plain text between", repeated("`c`", 66'000), true},
      {"a paragraph of 254 runs", repeated("**bold** and ", 127), false},
      {"the bound exactly, ending plain", repeated("`c` ", kMostRuns / 2), false},
  };
  dori_ui::ui::Ui ui;
  for (const auto& c : cases) {
    const std::vector<news_ui::Run> made = runs(c.text);
    EXPECT_LE(made.size(), kMostRuns) << c.name;
    const NodeId flow = rich_text(ui, c.text, "news-text");
    EXPECT_EQ(ui.children(flow).size(), made.size()) << c.name << ": a node per run";
    ui.destroy(flow);
    if (!c.bounded) {
      EXPECT_EQ(shown(made), shown(step_by_step(c.text))) << c.name;
      continue;
    }
    ASSERT_GE(made.size(), kMostRuns - 1) << c.name;
    // The runs as marked up to the bound, then "…".
    const std::vector<news_ui::Run> marked = step_by_step(c.text);
    const auto kept = static_cast<std::ptrdiff_t>(made.size() - 1);
    EXPECT_EQ(shown({made.begin(), made.begin() + kept}), shown({marked.begin(), marked.begin() + kept})) << c.name;
    EXPECT_EQ(shown({made.back()}), shown({plain("\u2026")})) << c.name;
    // Nothing of the rest is laid out: one long plain run would cost more
    // than its runs did.
    std::size_t bytes = 0;
    for (const news_ui::Run& r : made) bytes += r.text.size() + r.url.size();
    EXPECT_LT(bytes, std::size_t{16} << 10) << c.name;
  }
}

TEST(NewsMarkup, TheLinkRuleOpensOnlyWebAddressesLongerThanEightBytes) {
  const struct {
    std::optional<std::string> url;
    bool opens;
  } cases[] = {
      {"http://x", false},     {"http://xy", true},   {"https://", false}, {"https://x", true},
      {"ftp://example", false}, {"HTTP://example", false}, {"", false},   {std::nullopt, false},
  };
  for (const auto& c : cases) EXPECT_EQ(opens(c.url), c.opens) << c.url.value_or("none");
}

}  // namespace
}  // namespace dori_launcher::screens::news::news_ui
