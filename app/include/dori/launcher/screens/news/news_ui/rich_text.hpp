#pragma once
// Inline markup of news texts: **bold**, *italic*, `code` and [label](url)
// runs, none nested, none across a line feed, no escape. A link run opens
// its address in the browser by the link rule.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::news_ui {

enum class RunKind { Plain, Bold, Italic, Code, Link };

struct Run {
  RunKind kind = RunKind::Plain;
  std::string text;  // a link's label
  std::string url;   // a link's address, else empty
  friend bool operator==(const Run&, const Run&) = default;
};

// Where `marker` closes a run whose content starts at `p`: the first place
// after the character at p where the text begins with the marker; none when
// nothing is left at p, or a line feed comes first.
std::optional<std::size_t> find_marker(std::string_view text, std::size_t p, std::string_view marker);

// The runs one text makes at most: a paragraph of a post holds a few dozen.
inline constexpr std::size_t kMostRuns = 256;

// The runs of the text in order, plain text between them; empty for an
// empty text. Linear in the text's length. At most kMostRuns runs: at the
// marked run that would make the last one the text stops, and a plain "…"
// ends it.
std::vector<Run> runs(std::string_view text);

// A TextFlow of the class holding one Text node per run (classes
// "news-run" and "news-run-bold", "-italic", "-code" or "-link"); a link
// run has the hand cursor and opens its address when clicked. No text
// gives an empty flow.
dori_ui::node::NodeId rich_text(dori_ui::ui::Ui& ui, const std::optional<std::string>& text, std::string_view cls);

// The link rule: whether the address is one the browser is given, an
// "http://" or "https://" address longer than 8 bytes.
bool opens(const std::optional<std::string>& url);
// Hands the address to the system's browser when the link rule takes it;
// else nothing happens.
void follow_link(const std::optional<std::string>& url);

}  // namespace dori_launcher::screens::news::news_ui
