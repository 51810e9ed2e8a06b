#pragma once
// The News page's views: the page with its two loads (the cached feed and
// the service's), the feed's body with its post cards, the post page with
// its staff actions, and the poll card with its voting.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {
class NearView;
}

namespace dori_launcher::screens::news::view {

using dori_core::Json;
using dori_ui::node::NodeId;

// The feed the page shows now, shared by its two loads; empty until one
// of them showed a feed.
struct ShownFeed {
  std::optional<Json> feed;
};
using ShownFeedPtr = std::shared_ptr<ShownFeed>;

// A feed from the service, or the failure's one sentence.
using Refreshed = std::variant<Json, std::string>;

// The page's root, a StackPane holding the spinner until a load shows a
// feed; both loads start here.
NodeId build(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The cached load's end: a feed shows while nothing was shown yet.
void show_cached(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId root, const ShownFeedPtr& shown,
                 std::optional<Json> feed);
// The refresh's end: a feed marks the news seen, becomes the App's feed
// and shows unless it is the one shown; a failure shows only on an empty
// page.
void show_refreshed(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId root, const ShownFeedPtr& shown,
                    Refreshed result);

// The feed's body: header, carousel, polls and post cards in a ScrollPane.
NodeId render_feed(const app::AppPtr& app, dori_ui::ui::Ui& ui, const Json& feed);
// One post's card; a click opens its page. On the feed, its cover's
// picture comes and goes with its nearness to the view (`near`).
NodeId post_card(dori_ui::ui::Ui& ui, const Json& post, bool owner, const std::shared_ptr<widgets::NearView>& near = nullptr);
// Shows the post's page in the content area.
void open_post(dori_ui::ui::Ui& ui, const Json& post, bool owner);

// The page of one post: the back button (and for staff Edit and Delete)
// over its article.
NodeId post_page(dori_ui::ui::Ui& ui, const Json& post, bool staff);

// The answers a poll card shows at most, its first ones: the poll editor
// makes ten, so a poll it made shows whole; a reply listing thousands
// builds no more rows than this.
inline constexpr std::size_t kMostAnswersShown = 50;
// Builds the poll card anew in the container; its actions share one copy
// of the poll.
void fill_poll(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId card, const Json& poll, bool staff,
               bool animate);
// What a fill's answer buttons and Vote button share: the picked answers.
struct Selection {
  std::vector<std::int64_t> picked;
};
// Sends the picked answers as the player's vote; the reply fills the card
// shown for the poll then. One vote of a poll on its way at a time, also
// from a card filled again meanwhile.
void vote(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId card, const Json& poll,
          const std::shared_ptr<Selection>& selection, NodeId message);

// The first part of a poll's meta line at the wall time `now_ms`.
std::string poll_status(const Json& poll, std::int64_t now_ms);
// An answer's share as shown: votes over max(total, 1), rounded, with "%".
std::string poll_percent(std::int64_t votes, std::int64_t total);

}  // namespace dori_launcher::screens::news::view
