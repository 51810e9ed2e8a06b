// The Clips page: its toolbar (Clips / Screenshots, the profile filter,
// Refresh), the load of the items on a worker, the filter and the grid of
// cards whose thumbnails come in from workers.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/interface_prefs.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/near_view.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/launcher/widgets/slices.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::media::view {
namespace {

using dori_ui::ui::Ui;
namespace css = dori_ui::css;
using dori_ui::layout::kGrowAlways;

constexpr std::string_view kAllProfiles = "All profiles";
constexpr std::size_t kSkeletonTiles = 8;
constexpr double kSkeletonHeight = 190;

// A folder of 500 clips asks for 500 thumbnails as its tiles come in: two
// threads read them in turn (as many as decode at once), not a thread each
// waiting for its turn.
widgets::WorkerPool& thumbnail_readers() {
  static widgets::WorkerPool pool("dori-thumbnails", 2);
  return pool;
}

NodeId label(Ui& ui, std::vector<std::string> classes, std::string_view text) {
  return ui.label(dori_ui::node::kLabel, "Label", std::move(classes), text);
}

NodeId toggle(Ui& ui, std::uint32_t group, std::string_view text) {
  const NodeId t = ui.label(dori_ui::node::kToggleButton, "ToggleButton", {"toggle-button", "glass-button"}, text);
  ui.set_toggle_group(t, group);
  return t;
}

std::vector<std::string> filter_items(const fs::path& data_dir) {
  std::vector<std::string> items{std::string(kAllProfiles)};
  for (const dori_core::instance::Instance& p : dori_core::instance::load_all(data_dir)) items.push_back(p.name.value_or(""));
  if (dori_core::settings::uses_minecraft_screenshots_folder(data_dir)) items.emplace_back(kMinecraftFolder);
  return items;
}

// Stops the playback once the page hangs in no window any more.
void stop_when_gone(Ui& ui, NodeId root, const std::weak_ptr<View>& weak) {
  ui.on(root, dori_ui::event::kSceneChanged, [weak](Ui& u, NodeId self) {
    const View::Ptr view = weak.lock();
    if (view && !u.window_of(self)) view->stop_playback(u);
  });
}

}  // namespace

View::Ptr View::make() { return std::make_shared<View>(); }

void View::set_items(std::vector<ItemPtr> items) {
  items_ = std::make_shared<const std::vector<ItemPtr>>(std::move(items));
}

void View::build(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&View::build);
  shell::nav_rail::set_active(app, ui, "clips");
  const Ptr view = make();

  const NodeId root = ui.stack_pane({});
  ui.add_class(root, "clips-page");
  // The handlers hold the state; the state holds only node handles.
  stop_when_gone(ui, root, view);

  const std::uint32_t group = ui.new_toggle_group();
  const NodeId clips = toggle(ui, group, "Clips");
  const NodeId shots = toggle(ui, group, "Screenshots");
  ui.set_selected(clips, true);
  // The profiles' names come with the first load: reading them is file work.
  const NodeId filter = ui.combo_box({std::string(kAllProfiles)});
  ui.set_combo_value(filter, kAllProfiles);
  const NodeId refresh = instance::glass_button(ui, "Refresh");
  const NodeId header = ui.hbox(
      {label(ui, {"page-title"}, "Clips & Screenshots"), instance::spacer(ui), clips, shots, filter, refresh}, 10);
  ui.set_alignment(header, css::Pos::CenterLeft);

  const NodeId hint = label(ui, {"settings-row-hint"}, "");
  ui.set_wrap_text(hint, true);
  const NodeId grid = ui.flow_pane({}, 14, 14);
  ui.add_class(grid, "clips-grid");
  ui.set_padding(grid, css::Insets{4, 4, 16, 4});
  const NodeId pane = ui.scroll_pane(grid);
  ui.add_class(pane, "scroll-pane");
  ui.set_fit_to_width(pane);
  ui.set_vgrow(pane, kGrowAlways);
  const NodeId column = ui.vbox({header, hint, pane}, 12);
  ui.set_children(root, {column});
  view->near_ = widgets::NearView::make();
  view->near_->watch(ui, pane, grid);

  for (const NodeId t : {clips, shots}) {
    widgets::on_action(ui, t, [view, t](Ui& u) {
      if (!widgets::is_selected(u, t)) u.set_selected(t, true);
      view->render_grid(u);
    });
  }
  ui.on(filter, dori_ui::event::kValueChanged, [view](Ui& u, NodeId) { view->render_grid(u); });
  widgets::on_action(ui, refresh, [view](Ui& u) { view->load(u); });

  view->set_nodes(Nodes{root, column, grid, clips, filter, hint});
  view->load(ui);
  app->set_content(ui, root);
}

void View::load(Ui& ui) {
  if (!nodes_) return;
  ui.set_text(nodes_->hint, "Loading...");
  ++render_serial_;
  ui.replace_children(nodes_->grid, {skeleton::tiles(ui, kSkeletonTiles, kTileWidth, kSkeletonHeight)});
  struct Loaded {
    std::vector<Item> items;
    std::optional<std::vector<std::string>> filter;
  };
  // The reading starts at the next frame: a new thread often starts on the
  // UI thread's core ahead of it, and this frame paints the whole page.
  ui.post_task(
      [view = shared_from_this()](Ui& u) {
        if (!view->nodes_ || !u.live(view->nodes_->grid)) return;  // the page was left
        widgets::background(
            u,
            [data_dir = app::app()->env().data_dir, first = !view->filter_filled_] {
              Loaded loaded{collect(data_dir), std::nullopt};
              if (first) loaded.filter = filter_items(data_dir);
              return loaded;
            },
            [view](Ui& done, Loaded loaded) {
              std::vector<ItemPtr> items;
              items.reserve(loaded.items.size());
              for (Item& item : loaded.items) items.push_back(std::make_shared<const Item>(std::move(item)));
              view->set_items(std::move(items));
              if (loaded.filter && !view->filter_filled_ && view->nodes_) {
                view->filter_filled_ = true;
                done.set_items(view->nodes_->profile_filter, *loaded.filter);
              }
              view->render_grid(done);
            });
      },
      "dori_launcher::screens::media::view::load");
}

std::vector<ItemPtr> View::visible_items(const Ui& ui) const {
  std::vector<ItemPtr> out;
  if (!nodes_) return out;
  const bool clips = widgets::is_selected(ui, nodes_->clips_toggle);
  const dori_ui::node::SharedText profile = ui.combo_value(nodes_->profile_filter);
  for (const ItemPtr& item : *items_) {
    if (item->is_clip != clips) continue;
    if (!profile || *profile == kAllProfiles || item->profile == *profile) out.push_back(item);
  }
  return out;
}

void View::render_grid(Ui& ui) {
  if (!nodes_ || !ui.live(nodes_->grid)) return;
  const std::vector<ItemPtr> visible = visible_items(ui);
  const std::uint64_t serial = ++render_serial_;
  ui.replace_children(nodes_->grid, {});
  const bool clips = widgets::is_selected(ui, nodes_->clips_toggle);
  if (visible.empty()) {
    ui.set_text(nodes_->hint, clips ? "No clips yet. Turn on the Clips module in-game (R-Shift > Quality of Life) and "
                                      "press F8 to save the last 30 seconds, or let Fight Recap save your won fights "
                                      "automatically."
                                    : "No screenshots yet - press F2 in-game.");
    return;
  }
  ui.set_text(nodes_->hint,
              std::to_string(visible.size()) + (clips ? " clips" : " screenshots") + " - click one to open it.");
  // A few hundred cards come in over the frames, in order; a newer render
  // drops the rest. Those out of sight come once the page's entrance has
  // ended: while it fades in, each frame paints the whole window.
  auto slices = std::make_shared<widgets::Slices>();
  slices->name = "dori_launcher::screens::media::view::cards";
  // A card costs more to restyle and lay out than to build: the slice
  // holds both, under half a frame.
  slices->slice = std::chrono::milliseconds(5);
  slices->with_layout = true;
  for (const ItemPtr& item : visible) {
    slices->steps.push_back([view = shared_from_this(), item](Ui& u) { view->add_card(u, item); });
  }
  slices->current = [weak = weak_from_this(), serial](Ui& u) {
    const Ptr view = weak.lock();
    return view && view->render_serial_ == serial && view->nodes_ && u.live(view->nodes_->grid);
  };
  slices->hold = [grid = nodes_->grid](Ui& u) { return widgets::rows_out_of_sight_while_entering(u, grid); };
  widgets::run_in_slices(ui, std::move(slices));
}

void View::show_thumbnail(Ui& ui, const ItemPtr& item, NodeId picture, NodeId placeholder,
                          const std::shared_ptr<bool>& wanted) {
  if (const auto cached = thumbnails_.find(item->thumbnail, item->modified_ms)) {
    ui.set_image(picture, *cached);
    skeleton::fade_out(ui, placeholder);
    return;
  }
  ui.set_opacity(placeholder, 1);
  ui.set_visible(placeholder, true);
  // The tile's size in the window's device pixels.
  const double scale = ui.window_scale(picture);
  const std::pair<double, double> box{std::ceil(kTileWidth * scale), std::ceil(kTileHeight * scale)};
  widgets::pooled(
      ui, thumbnail_readers(), [path = item->thumbnail, box]() -> std::optional<std::optional<dori_ui::image::Image>> {
        // A clip without its ".jpg" keeps its placeholder.
        if (!exists_in_last_step(path)) return std::nullopt;
        return std::optional<std::optional<dori_ui::image::Image>>(std::in_place, decode_thumbnail(path, box));
      },
      [view = shared_from_this(), item, picture, placeholder, wanted](
          Ui& u, std::optional<std::optional<dori_ui::image::Image>> done) {
        if (!done) return;
        if (*done) {
          view->thumbnails_.put(item->thumbnail, item->modified_ms, **done);
          // A card gone far meanwhile shows it when it comes back.
          if (u.live(picture) && *wanted) u.set_image(picture, **done);
        }
        if (u.live(picture)) skeleton::fade_out(u, placeholder);
      });
}

void View::add_card(Ui& ui, const ItemPtr& item) {
  if (!nodes_ || !ui.live(nodes_->grid)) return;
  const NodeId picture = ui.image_view(std::nullopt);
  ui.set_fit_width(picture, kTileWidth);
  ui.set_fit_height(picture, kTileHeight);
  ui.set_preserve_ratio(picture, false);
  ui.set_smooth(picture, true);
  const NodeId placeholder = skeleton::under(ui, kTileWidth, kTileHeight, 8);
  const NodeId tile = ui.stack_pane({placeholder, picture});
  ui.add_class(tile, "clip-tile");
  ui.set_style(tile, "-fx-background-color: rgba(0,0,0,0.25); -fx-background-radius: 8;");
  ui.set_min_size(tile, kTileWidth, kTileHeight);
  ui.set_max_size(tile, kTileWidth, kTileHeight);
  widgets::clip_to_bounds(ui, tile, 16);

  // The picture comes as the card nears the view and goes once it is far.
  const auto wanted = std::make_shared<bool>(false);
  widgets::NearView::Step come = [weak = weak_from_this(), item, picture, placeholder, wanted](Ui& u) {
    *wanted = true;
    if (const Ptr view = weak.lock()) view->show_thumbnail(u, item, picture, placeholder, wanted);
  };
  widgets::NearView::Step go = [picture, placeholder, wanted](Ui& u) {
    *wanted = false;
    if (u.live(picture)) u.set_image(picture, std::nullopt);
    u.set_visible(placeholder, false);  // breathes only near the view
  };
  if (near_) {
    ui.set_visible(placeholder, false);
    near_->add(ui, tile, std::move(come), std::move(go));
  } else {
    come(ui);
  }

  if (item->is_clip) {
    const NodeId play = label(ui, {"clip-play-mark"}, "\u25b6");
    ui.set_style(play, "-fx-text-fill: white; -fx-font-size: 20; -fx-background-color: rgba(0,0,0,0.55); "
                       "-fx-background-radius: 30; -fx-padding: 6 12 6 14;");
    const NodeId badge = label(ui, {"clip-duration-badge"}, duration_badge(*item));
    ui.set_style(badge, "-fx-text-fill: white; -fx-background-color: rgba(0,0,0,0.7); -fx-background-radius: 4; "
                        "-fx-padding: 1 5;");
    ui.set_child_alignment(badge, css::Pos::BottomRight);
    widgets::set_margin(ui, badge, 6, 6, 6, 6);
    ui.insert_child(tile, Ui::kEnd, play);
    ui.insert_child(tile, Ui::kEnd, badge);
  }

  const NodeId title = label(ui, {"news-card-title"}, item_title(*item));
  ui.set_max_width(title, kTileWidth);
  const NodeId date = label(ui, {"news-card-date"},
                            format_time(item->modified_ms, "%-d %b %Y, %H:%M") + "  \u00b7  " + item->profile);
  ui.set_max_width(date, kTileWidth);
  const NodeId card = ui.vbox({tile, title, date}, 6);
  ui.add_class(card, "report-row");
  ui.add_class(card, "clip-card");
  ui.set_padding(card, css::Insets{8, 8, 8, 8});
  ui.set_style(card, "-fx-cursor: hand;");
  ui.set_event_handler(card, dori_ui::event::EventType::Clicked,
                       [weak = weak_from_this(), item](Ui& u, dori_ui::event::InputEvent&) {
                         if (const Ptr view = weak.lock()) view->open_viewer(u, item);
                       });
  ui.insert_child(nodes_->grid, Ui::kEnd, card);
}

}  // namespace dori_launcher::screens::media::view
