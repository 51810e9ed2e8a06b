/*
 * Turns a project description, a mix of Markdown and HTML, into a flat list of typed blocks and
 * then into a column of UI nodes. parse_body() feeds the text line by line to Parser, which
 * gathers plain lines into a paragraph and closes it whenever another kind of block begins, so
 * blocks keep the source order. Inline markup is stripped by clean_inline(), and picture addresses
 * become blocks only when their host is allowed. Limits on bytes, lines, blocks and paragraph
 * length bound the work, and render_body() adds a limit on pictures.
 */
#include "dori/launcher/screens/profile/project_detail/body.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/screens/profile/changelog.hpp"
#include "dori/launcher/screens/profile/project_detail/pictures.hpp"
#include "dori/regex.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::instance::project_detail {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using Kind = BodyBlock::Kind;

struct BodyPatterns {
  static constexpr dori::regex::Options kUtf{.utf = true, .jit = true};
  // Two alternatives with a group each: group 1 holds the address of a Markdown picture, group 2
  // the src of an HTML one. allowed_image_urls() relies on that numbering.
  dori::regex::Pattern image{R"re(!\[[^\]]*\]\(\s*([^)\s]+)[^)]*\)|<img[^>]*?src\s*=\s*["']([^"']+)["'])re", kUtf};
  dori::regex::Pattern html_heading{R"re((?i)<h([1-6])[^>]*>(.*?)</h[1-6]>)re", kUtf};
  // A picture wrapped in a link, such as [![alt](picture)](target), matched as a whole so that
  // nothing of it stays in the text.
  dori::regex::Pattern linked_image{R"re(\[!\[[^\]]*\]\([^)]*\)\]\([^)]*\))re", kUtf};
  dori::regex::Pattern inline_image{R"re(!\[[^\]]*\]\([^)]*\))re", kUtf};
  dori::regex::Pattern link{R"re(\[([^\]]*)\]\([^)]*\))re", kUtf};
  // A letter must follow the bracket or slash, so "a < b" is left alone.
  dori::regex::Pattern tag{R"re(</?[a-zA-Z][^>]*>)re", kUtf};
};

// Compiled once for the process.
const BodyPatterns& patterns() {
  // A function-local static is initialised exactly once even under concurrent calls, which matters
  // because load() parses descriptions on a background task.
  static const BodyPatterns compiled;
  return compiled;
}

// The search resumes after the inserted text, so a replacement is not scanned again: "&amp;amp;"
// becomes "&amp;" and stays so. `what` must not be empty, or the loop would not end.
void replace_every(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

constexpr std::string_view kEllipsis = "\u2026";

// The first `limit` bytes or fewer, ending between two characters.
std::string_view whole_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, dori::utf8::char_start(text, limit));
}

bool has(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// True for an empty text as well, so callers check the length or the first character beforehand.
bool only_of(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

// `catalogue_files` is the catalogue's file host as the endpoints name it
// ("https://cdn.modrinth.com"): scheme and host must match it exactly.
bool allowed_host(std::string_view address, std::string_view catalogue_files) {
  const std::size_t scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) return false;
  const std::string_view origin = address.substr(0, address.find_first_of("/?#", scheme_end + 3));
  if (origin == catalogue_files) return true;
  constexpr std::string_view kScheme = "https://";
  if (!origin.starts_with(kScheme)) return false;
  const std::string_view host = origin.substr(kScheme.size());
  return std::find(kPictureHosts.begin(), kPictureHosts.end(), host) != kPictureHosts.end();
}

// The parse in progress: blocks, the paragraph and, inside a fence, the code.
class Parser {
 public:
  void line(std::string_view raw) {
    const std::string_view trimmed = dori::unicode_space::trim(raw);
    // Fences are tested before anything else, so Markdown inside code is not interpreted. Whatever
    // follows the backticks, such as a language name, is dropped.
    if (trimmed.starts_with("```")) {
      flush();
      if (!code_) {
        code_.emplace();
      } else {
        const std::string_view kept(*code_);
        // Cuts the newline that was added after the last code line, along with other trailing
        // space.
        add(Kind::Code, std::string(kept.substr(0, kept.size() - dori::unicode_space::trailing_space_bytes(kept))));
        code_.reset();
      }
      return;
    }
    if (code_) {
      // The raw line is kept, not the trimmed one, to preserve indentation.
      code_->append(raw);
      code_->push_back('\n');
      return;
    }
    const std::vector<std::string> pictures = allowed_image_urls(trimmed);
    if (!pictures.empty()) {
      // The pictures come first and the same line then goes on through the branches below. "Look
      // ![a](address)" with an allowed address gives an Image and later the paragraph "Look"; a
      // line holding just the picture cleans to nothing and adds no paragraph.
      flush();
      for (const std::string& address : pictures) add(Kind::Image, address);
    }
    if (trimmed.empty()) {
      flush();
    } else if (const auto heading = has(trimmed, '<') ? patterns().html_heading.find(trimmed) : std::nullopt) {
      flush();
      add(Kind::Heading, clean_inline(heading->group(2)), static_cast<unsigned>(heading->group(1)[0] - '0'));
    } else if (trimmed.front() == '#') {
      flush();
      // The number of leading '#' is the level, with no space required after them: "## Usage"
      // gives level 2 and "Usage". For a line of nothing but '#' the search returns npos, which
      // min turns into the line's length, leaving an empty text and no block.
      const std::size_t level = std::min(trimmed.find_first_not_of('#'), trimmed.size());
      std::string text = clean_inline(trimmed.substr(level));
      if (!text.empty()) {
        add(Kind::Heading, std::move(text),
            static_cast<unsigned>(std::min<std::size_t>(level, std::numeric_limits<unsigned>::max())));
      }
    } else if (trimmed.size() > 2 && only_of(trimmed, " *-_")) {
      // Rules are recognised before bullets, since "- - -" also starts with "- ".
      flush();
      add(Kind::Rule, {});
    } else if (trimmed.size() > 1 &&
               (trimmed.starts_with("- ") || trimmed.starts_with("* ") || trimmed.starts_with("+ "))) {
      flush();
      add(Kind::Bullet, clean_inline(trimmed.substr(2)));
    } else if (trimmed.front() == '|' && only_of(trimmed, "|-: ")) {
      // A table's separator row.
    } else if (trimmed.front() == '>') {
      flush();
      add(Kind::Quote, clean_inline(trimmed.substr(1)));
    } else {
      join_paragraph(trimmed);
    }
  }

  // Ends the body: the paragraph is kept, an open code block is not.
  std::vector<BodyBlock> finish() && {
    flush();
    // One line can add several pictures at once, so the list may pass the limit before
    // parse_body() next asks full().
    if (blocks_.size() > kBodyBlocks) blocks_.resize(kBodyBlocks);
    return std::move(blocks_);
  }

  // Nothing later can be kept.
  bool full() const { return blocks_.size() >= kBodyBlocks; }

 private:
  void add(Kind kind, std::string text, unsigned level = 0) {
    blocks_.push_back(BodyBlock{kind, level, std::move(text)});
  }
  // Called before any other block is added. Cleaning runs over the joined paragraph, so a link or
  // bold text that spans two lines is still recognised. With no paragraph pending it adds nothing,
  // which makes repeated blank lines harmless.
  void flush() {
    std::string text = clean_inline(paragraph_);
    paragraph_.clear();
    paragraph_characters_ = 0;
    paragraph_cut_ = false;
    if (!text.empty()) add(Kind::Paragraph, std::move(text));
  }
  // Adds the line to the paragraph, which ends in "…" once it is full.
  void join_paragraph(std::string_view line) {
    if (paragraph_cut_) return;
    // The count includes the space added after each line and can end one past the limit; min keeps
    // the unsigned subtraction from wrapping.
    const std::size_t room = kBodyParagraph - std::min(paragraph_characters_, kBodyParagraph);
    if (const std::optional<std::size_t> cut = dori::utf8::code_point_cut(line, room)) {
      paragraph_.append(line.substr(0, *cut));
      paragraph_.append(kEllipsis);
      paragraph_cut_ = true;
      return;
    }
    paragraph_.append(line);
    paragraph_.push_back(' ');
    paragraph_characters_ += dori::utf8::code_points(line) + 1;
  }

  std::vector<BodyBlock> blocks_;
  std::string paragraph_;
  std::size_t paragraph_characters_ = 0;
  bool paragraph_cut_ = false;  // full: later lines of it are dropped
  // Engaged exactly while inside a fence, so an empty string still means that a code block is
  // open.
  std::optional<std::string> code_;
};

NodeId wrapping_label(Ui& ui, std::vector<std::string> classes, std::string_view text) {
  classes.insert(classes.begin(), "label");
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", std::move(classes), text);
  ui.set_wrap_text(label, true);
  return label;
}

}  // namespace

std::string clean_inline(std::string_view text) {
  const BodyPatterns& p = patterns();
  // A pattern is only asked when the text holds the character it starts with.
  const bool brackets = text.find('[') != std::string_view::npos;
  // Pictures go before links: run first, the link pattern would turn "[![b](i)](u)" into
  // "![b](u)". Links keep group 1, their text, so "[docs](address)" ends as "docs".
  std::string out = brackets ? p.linked_image.replace_all(text) : std::string(text);
  if (out.find('!') != std::string::npos) out = p.inline_image.replace_all(out);
  if (brackets) out = p.link.replace_all(out, 1);
  if (out.find('<') != std::string::npos) out = p.tag.replace_all(out);
  changelog::erase_all(out, "**");
  changelog::erase_all(out, "__");
  changelog::erase_all(out, "`");
  // "&amp;" is decoded last, so "&amp;nbsp;" ends as the literal "&nbsp;" and not as a space.
  replace_every(out, "&nbsp;", " ");
  replace_every(out, "&amp;", "&");
  return std::string(dori::unicode_space::trim(out));
}

std::vector<std::string> allowed_image_urls(std::string_view line) {
  std::vector<std::string> out;
  if (line.find_first_of("!<") == std::string_view::npos) return out;
  const std::string catalogue_files = dori_core::endpoints::current().modrinth_cdn;
  std::size_t from = 0;
  while (const auto match = patterns().image.find(line, from)) {
    // Exactly one alternative took part in the match, and matched(1) tells which.
    const std::string_view address = match->matched(1) ? match->group(1) : match->group(2);
    if (allowed_host(address, catalogue_files)) out.emplace_back(address);
    from = match->end();  // the pattern never matches the empty text
  }
  return out;
}

// Every limit just shortens the result; too long a description is not an error. An empty one gives
// no blocks.
std::vector<BodyBlock> parse_body(std::string_view body) {
  Parser parser;
  std::size_t read = 0;
  for (const std::string_view line : changelog::lines_of(whole_prefix(body, kBodyBytes))) {
    if (read++ == kBodyLines || parser.full()) break;
    // The size is in bytes and a character takes at least one, so a line that passes has no more
    // than kBodyParagraph characters. Longer lines are shortened before they reach the patterns,
    // code lines included.
    if (line.size() <= kBodyParagraph) {
      parser.line(line);
    } else {
      parser.line(dori::utf8::shorten(line, kBodyParagraph));
    }
  }
  return std::move(parser).finish();
}

NodeId render_body(Ui& ui, const std::vector<BodyBlock>& blocks) {
  const NodeId column = ui.vbox({}, 8);
  ui.set_max_width(column, kBodyWidth);
  if (blocks.empty()) {
    ui.insert_child(column, Ui::kEnd,
                    ui.label(dori_ui::node::kLabel, "Label", {"label", "t-muted"}, "No description provided."));
    return column;
  }
  using dori_ui::layout::kUnbounded;
  std::size_t pictures = 0;
  for (const BodyBlock& block : blocks) {
    NodeId node;
    switch (block.kind) {
      case Kind::Heading: node = wrapping_label(ui, {block.level <= 2 ? "md-h1" : "md-h2"}, block.text); break;
      case Kind::Paragraph: node = wrapping_label(ui, {"md-text"}, block.text); break;
      case Kind::Bullet: node = wrapping_label(ui, {"md-text", "md-bullet"}, "•   " + block.text); break;
      case Kind::Quote:
        node = wrapping_label(ui, {"md-quote"}, block.text);
        ui.set_max_width(node, kUnbounded);
        break;
      case Kind::Code:
        node = wrapping_label(ui, {"md-code"}, block.text);
        ui.set_max_width(node, kUnbounded);
        break;
      case Kind::Image:
        // Continues the loop over the blocks, not the switch: a surplus picture gets no node and
        // starts no fetch, while the text after it is still shown.
        if (++pictures > kBodyPictures) continue;
        node = picture_node(ui, block.text);
        break;
      case Kind::Rule:
        node = ui.region();
        ui.add_class(node, "md-rule");
        break;
    }
    ui.insert_child(column, Ui::kEnd, node);
  }
  return column;
}

}  // namespace dori_launcher::screens::instance::project_detail
