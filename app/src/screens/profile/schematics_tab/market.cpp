// The "RavedizOviziz" segment: the outside market's posts as cards, each
// opening the post's own page in the browser.
#include <algorithm>
#include <limits>
#include <span>
#include <utility>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/screens/profile/packs/icon_view.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/screens/profile/selection/selection.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/url.hpp"

namespace dori_launcher::screens::instance::schematics_tab {

namespace {

using dori_core::schematic::SearchHit;
using dori_ui::ui::Ui;
using Picture = std::optional<dori_ui::image::Image>;

using Searched = dori::Result<std::vector<SearchHit>>;

// Text from the market that goes into an address: any white space or
// control character in it and it is not used.
bool fits_an_address(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f || dori::unicode_space::space_at(text, i) != 0) return false;
    // C1 controls, U+0080 to U+009F.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
  }
  return true;
}

void open_post(const std::optional<std::string>& address) {
  if (!address || address->size() < 9) return;
  if (!address->starts_with("http://") && !address->starts_with("https://")) return;
  widgets::open_or_log(*address);
}

// The UI half of show_market. An answer from an earlier generation, or for a list no longer live,
// is dropped before it can touch the view; a failure and an empty result get messages of their
// own.
void show_posts(Ui& ui, const TabPtr& tab, std::uint64_t asked, Searched searched) {
  if (tab->generation != asked || !ui.live(tab->list)) return;
  if (!searched) return show_message(ui, tab, "RavedizOviziz can't be reached right now.");
  if (searched->empty()) return show_message(ui, tab, "Nothing found.");
  const NodeId grid = results_grid(ui, tab);
  for (const SearchHit& post : *searched) ui.insert_child(grid, Ui::kEnd, market_card(ui, post));
}

}  // namespace

// The slug is checked as it came, before path_segment encodes it into the last part of the
// address. One that doesn't fit gives no address, and open_post then does nothing.
std::optional<std::string> post_address(const std::string& site, const std::optional<std::string>& slug) {
  const std::string text = slug.value_or("");
  if (!fits_an_address(text)) return std::nullopt;
  return site + "/post/" + dori::url::path_segment(text);
}

// Gives an address when there is a host and a non-empty thumbnail that fits. Host "h" and
// thumbnail "a/b.png" make "h/a/b.png"; the thumbnail is joined unencoded, so its slashes stay.
std::optional<std::string> picture_address(const std::string& host, const std::optional<std::string>& thumbnail) {
  if (host.empty() || !thumbnail || thumbnail->empty() || !fits_an_address(*thumbnail)) return std::nullopt;
  return host + "/" + *thumbnail;
}

void show_market(Ui& ui, const TabPtr& tab) {
  // Loading tiles and the hint are in place before the worker starts. Filling the notice row also
  // takes out a Litematica banner that was there.
  ui.replace_children(tab->list, {skeleton::tiles(ui, 8, 250, 210)});
  const NodeId hint = ui.label(dori_ui::node::kLabel, "Label", {"label", "mod-stat"},
                               "Downloads happen on RavedizOviziz's own page (it is ad supported). Then press Import "
                               "to file it here.");
  ui.set_wrap_text(hint, true);
  ui.replace_children(tab->notice_row, {hint});
  widgets::background(
      ui,
      [api = dori_core::endpoints::current().market_api, query = ui.text(tab->search),
       skip = project_detail::offline()]() -> Searched {
        if (skip) return dori::Error("offline");
        return dori_core::schematic::search_market(api, query);
      },
      [tab, asked = tab->generation](Ui& u, Searched searched) { show_posts(u, tab, asked, std::move(searched)); });
}

// The button and the card itself open the same post. A record without a title or author still gets
// its card, with empty text in that place.
NodeId market_card(Ui& ui, const SearchHit& post) {
  const NodeId get = small_button(ui, "Get");
  const Card c = card(ui, post.title.value_or(""), by_line(post.author_username.value_or(""), post.download_count), get);
  const dori_core::endpoints::Endpoints endpoints = dori_core::endpoints::current();
  // Worked out once and copied into both handlers, so they don't refer back to the record, which
  // goes away with the search result.
  const std::optional<std::string> address = post_address(endpoints.market_site, post.slug);
  widgets::on_action(ui, get, [address](Ui&) { open_post(address); });
  selection::on_row_click(ui, c.root,
                          std::make_shared<const std::function<void(Ui&)>>([address](Ui&) { open_post(address); }));
  // Without an address no fetch is started and the card keeps its cube. Otherwise the picture
  // comes from a worker, and set_picture ignores it if the card has gone by then.
  if (const auto picture = picture_address(endpoints.market_pictures, post.thumbnail)) {
    widgets::background(
        ui, [url = *picture] { return packs::fetch_icon(url, packs::kGalleryBound); },
        [view = c.picture](Ui& u, Picture image) { set_picture(u, view, std::move(image)); });
  }
  return c.root;
}

}  // namespace dori_launcher::screens::instance::schematics_tab
