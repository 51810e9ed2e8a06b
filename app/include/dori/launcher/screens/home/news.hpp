#pragma once
// Home's news cover: the newest published posts, the cover card with its
// picture, and the short post date the news pages share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::home::news {

// The first five posts of the feed's "posts" whose "published" is true, in
// feed order; empty without a "posts" list.
std::vector<dori_core::Json> latest_post(const dori_core::Json& feed);

// The text when it is "#" and six ASCII hex digits.
std::optional<std::string> is_hex_colour(std::string_view text);

// The date of a post published at `millis` (UTC) as the reader sees it in
// the local zone: "Today", "Yesterday" and "{} days ago" by calendar day up
// to six days back, else "7 Mar 2025" (also for a date ahead); "Draft" for
// 0 or less or a time no calendar holds. Reads the process clock.
std::string format_date(std::int64_t millis);

// The cover card of a post: its cover banner (the picture over a gradient
// in its accent, as the news pages draw it), tag chip, date and title; a
// click opens the post. UI thread.
dori_ui::node::NodeId cover(dori_ui::ui::Ui& ui, const dori_core::Json& post);

}  // namespace dori_launcher::screens::home::news
