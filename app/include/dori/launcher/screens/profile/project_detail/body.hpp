#pragma once
// A catalogue project's long description (markdown mixed with HTML) as a
// column of plain nodes: headings, paragraphs, bullets, quotes, code,
// pictures from a few known hosts and rules. Line by line, not a full
// markdown engine; inline markup is stripped to plain text.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::project_detail {

// One block of a body, in body order.
struct BodyBlock {
  enum class Kind { Heading, Paragraph, Bullet, Quote, Code, Image, Rule };
  Kind kind = Kind::Paragraph;
  unsigned level = 0;  // of a heading
  std::string text;    // the text, or a picture's address
  friend bool operator==(const BodyBlock&, const BodyBlock&) = default;
};

inline constexpr std::size_t kBodyBytes = 256 * 1024;  // read at most, whole characters
inline constexpr std::size_t kBodyLines = 2000;    // read at most
inline constexpr std::size_t kBodyParagraph = 4000;  // characters of a line or paragraph, then "…"
inline constexpr std::size_t kBodyBlocks = 400;    // kept at most
inline constexpr std::size_t kBodyPictures = 14;   // shown at most
inline constexpr double kBodyWidth = 760;          // the column's widest

// Pictures are shown from the catalogue's file host (the endpoints'
// `modrinth_cdn`: its scheme and host exactly) and from these hosts over
// https only, exact names: GitHub's main, raw-content, image-proxy and
// user-images hosts, and Imgur's picture host.
inline constexpr std::array<std::string_view, 5> kPictureHosts = {
    "github.com", "raw.githubusercontent.com", "camo.githubusercontent.com", "user-images.githubusercontent.com",
    "i.imgur.com"};

// The text without badges, pictures, link targets, HTML tags, "**", "__"
// and backticks, "&nbsp;" and "&amp;" decoded, trimmed.
std::string clean_inline(std::string_view text);
// The addresses of the line's markdown and HTML pictures that are on one of
// the picture hosts, in line order.
std::vector<std::string> allowed_image_urls(std::string_view line);
// The body's blocks, limits applied before any pattern reads the text: the
// first 256 KiB and 2,000 lines, each line and paragraph cut after 4,000
// characters with "…" added, 400 blocks. Worker threads parse it.
std::vector<BodyBlock> parse_body(std::string_view body);
// A new VBox (not attached) with one node per block, or "No description
// provided." for none; pictures load on background tasks.
dori_ui::node::NodeId render_body(dori_ui::ui::Ui& ui, const std::vector<BodyBlock>& blocks);

}  // namespace dori_launcher::screens::instance::project_detail
