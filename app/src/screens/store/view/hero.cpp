// The Featured tab's hero card. Its timers live as long as its root; the
// player's figure is built on a worker and the wing previews are read and
// decoded on one, so the UI thread only ever swaps in what is ready.

#include "dori/launcher/screens/store/view/hero.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/screens/locker/seams.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/catalog_refresh.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/screens/store/price.hpp"
#include "dori/launcher/screens/store/view/daily_picks.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/repeat.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/paint/fill_cache.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/value/paint.hpp"
#include "dori/ui/wings3d/assets.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::store::view {
namespace {

namespace data = dori_core::data;
using dori_ui::layout::kGrowAlways;
using dori_ui::ui::Ui;

// Caps the thumbnails, not the wings: rotate still walks the whole list, so with six wings the
// indices 4 and 5 come up with no thumbnail marked.
constexpr std::size_t kThumbnails = 4;
constexpr double kThumbnailsFrom = 860;  // the root must be wider
constexpr double kRotationMs = 5000;
constexpr double kCountdownMs = 30'000;
constexpr double kFigureTurn = 155;
constexpr std::uint8_t kFlying = 2;

std::string upper_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string ends_in(const std::optional<std::int64_t>& end) { return end ? "Ends in " + countdown(*end) : ""; }

// The border is 2 wide whether marked or not and only its colour differs, so marking a tile does
// not shift its contents.
std::string thumbnail_style(bool marked) {
  return std::string("-fx-background-color: rgba(255,255,255,0.05); -fx-background-radius: 12; "
                     "-fx-border-radius: 12; -fx-cursor: hand; -fx-border-width: 2; -fx-border-color: ") +
         (marked ? "-dori-text" : "rgba(255,255,255,0.12)") + ";";
}

// The preview of the wing on the stage picture while there is one: the
// kept picture at once, else read and decoded on a worker; a picture that
// does not decode clears the stage and is not kept.
void show_preview(Ui& ui, const std::shared_ptr<HeroState>& state, std::size_t index) {
  // Once the figure has replaced the picture, build_figure clears this id, so later selections
  // stop here and read no preview.
  if (!ui.live(state->picture)) return;
  const std::string& id = (*state->wings)[index].id;
  if (const dori_ui::image::Image* kept = art::wing_pictures().find(id)) {
    ui.set_image(state->picture, *kept);
    return;
  }
  widgets::background(
      ui, [env = app::app()->env(), id] { return art::wing_preview(env, id); },
      [state, id](Ui& u, std::optional<dori_ui::image::Image> picture) {
        // Kept even when another wing was selected meanwhile, since the rotation can come back to
        // this one; the check on the id below decides whether it is shown now.
        if (picture) art::wing_pictures().insert(id, *picture, picture->bytes());
        if (u.live(state->picture) && (*state->wings)[state->index].id == id) u.set_image(state->picture, std::move(picture));
      });
}

// The card's glow in the wing's accent.
std::string glow(const HeroState& state, std::size_t index) {
  // The two digits appended to the accent are its alpha: "#ff4d4d" becomes "#ff4d4d55", and 0x55
  // is 85 of 255, a third opaque. The accent therefore has to be a six-digit hex colour; a wing
  // that is not found gets the red.
  const std::optional<data::wings::Wing> found = data::wings::find(app::app()->env(), (*state.wings)[index].id);
  return "radial-gradient(center 72% 58%, radius 55%, " + (found ? found->accent : std::string("#ff4d4d")) +
         "55 0%, transparent 100%)";
}

// The first build, a thumbnail click and the rotation all change the wing through here, which
// keeps the worn model, the glow, the marked thumbnail and the preview in step. The index must be
// within the wings list; a root that is gone ends the call before the state changes.
void select(Ui& ui, const std::shared_ptr<HeroState>& state, std::size_t index) {
  if (!ui.live(state->root)) return;
  // Set before show_preview, whose callback compares the id at this index with the one it loaded.
  state->index = index;
  // Counts selections, also of the same wing, so a rotation still preparing its glow can tell that
  // it has been overtaken.
  ++state->shown;
  const data::wings::Wing& wing = (*state->wings)[index];
  if (state->model) dori_ui::wings3d::set_look(state->model->first, state->model->second, ui, wing.id);
  ui.set_style(state->root, "-fx-background-color: " + glow(*state, index) +
                                ", -dori-surface; -fx-background-radius: 20; "
                                "-fx-border-color: -dori-hairline; -fx-border-radius: 20;");
  for (std::size_t i = 0; i < state->thumbnails.size(); ++i) {
    ui.set_style(state->thumbnails[i], thumbnail_style(i == index));
  }
  show_preview(ui, state, index);
}

// The next wing, every few seconds. Its glow, a radial gradient over the
// whole card that costs a frame many copies of its picture, is made first
// on a picture worker where the glow shown lies, and the wing shown once
// it is kept: the swap's frame copies it. A wing chosen meanwhile, or a
// card no longer in a window, keeps nothing; a card whose glow has no kept
// picture (not painted yet) swaps at once.
void rotate(Ui& ui, const std::shared_ptr<HeroState>& state) {
  // Wraps at the end: with three wings, 2 is followed by (2 + 1) % 3 = 0. The list must not be
  // empty, as a remainder by zero is undefined; hero_choice hands out no empty list.
  const std::size_t next = (state->index + 1) % state->wings->size();
  const dori_ui::node::Node* root = ui.node(state->root);
  const std::shared_ptr<const dori_ui::style::Style> style = root ? root->computed : nullptr;
  const std::optional<dori_ui::css::Paint> paint =
      dori_ui::value::parse_paint(glow(*state, next), [](std::string_view) { return std::nullopt; });
  std::optional<dori_ui::paint::FillCache::Ahead> look;
  // select writes the glow before -dori-surface, so the glow now shown is the first background;
  // changing that order there would compare the wrong layer here.
  if (style && !style->backgrounds.empty() && paint) look = ui.fill_cache().ahead(style->backgrounds[0].paint, *paint);
  if (!look) return select(ui, state, next);
  widgets::pooled(ui, art::picture_pool(), [look = *look] { return look.make(); },
                  [hero = std::weak_ptr<HeroState>(state), look = *look, next, shown = state->shown](
                      Ui& u, dori_ui::paint::FillCache::Made made) {
                    const std::shared_ptr<HeroState> s = hero.lock();
                    // The captured count dates from when the work began: started at 7, a click
                    // makes it 8 and this result is dropped, so the user's choice is not replaced
                    // a moment later.
                    if (!s || !u.window_of(s->root) || s->shown != shown) return;
                    u.fill_cache().keep(look, std::move(made));
                    select(u, s, next);
                  });
}

// The wings on the figure the viewer made, flying, showing the wing now
// selected; they replace any earlier ones.
stage_figure::OnBuilt selected_wings(const std::weak_ptr<HeroState>& hero) {
  // Both callbacks hold the card weakly. The first reads the index when it is called, not when the
  // figure was asked for, so it names the wing selected by then. The second stores the model, and
  // from then on select changes its look.
  return stage_figure::wings_on_figure(
      [hero]() -> std::optional<stage_figure::FigureWings> {
        const std::shared_ptr<HeroState> state = hero.lock();
        if (!state) return std::nullopt;
        return stage_figure::FigureWings{(*state->wings)[state->index].id, kFlying, std::nullopt};
      },
      [hero](Ui&, stage_figure::WornWings worn) {
        if (const std::shared_ptr<HeroState> state = hero.lock()) state->model = std::move(worn);
      });
}

// The player's figure in place of the stage picture, once a worker built
// it from the skin; a skin that does not read leaves the picture.
void build_figure(Ui& ui, const std::shared_ptr<HeroState>& state, const figure::Skin& skin) {
  if (!ui.live(state->stage) || state->model) return;
  stage_figure::viewer_on_worker(ui, {.skin = skin, .host = state->stage}, kFigureTurn, selected_wings(state),
                                 [hero = std::weak_ptr<HeroState>(state)](Ui& u, std::optional<NodeId> viewer) {
                                   const std::shared_ptr<HeroState> s = hero.lock();
                                   if (!viewer) return;
                                   // The card went away during the build, so the viewer gets no
                                   // stage to belong to and is destroyed here.
                                   if (!s) return u.destroy(*viewer);
                                   u.replace_children(s->stage, {*viewer});
                                   s->picture = NodeId{};
                                 });
}

// The figure only when the wings shown can be built on it (their model on
// this machine, read on a worker): a bare figure would show no wings, the
// stage picture does.
void figure_from(Ui& ui, const std::shared_ptr<HeroState>& state, const std::optional<figure::Skin>& skin) {
  if (!skin || !skin->png || !ui.live(state->stage) || state->model) return;
  widgets::background(
      ui,
      [env = app::app()->env(), id = (*state->wings)[state->index].id] {
        return dori_ui::wings3d::load_assets(env, id) != nullptr;
      },
      [hero = std::weak_ptr<HeroState>(state), skin = *skin](Ui& u, bool buildable) {
        const std::shared_ptr<HeroState> s = hero.lock();
        if (s && buildable) build_figure(u, s, skin);
      });
}

NodeId info_column(Ui& ui, const std::optional<data::catalog::Collection>& collection,
                   const std::shared_ptr<HeroState>& state, const std::optional<std::int64_t>& end) {
  const NodeId badge =
      widgets::text_label(ui, "badge", collection ? upper_ascii(collection->tag) : "NEW COLLECTION");
  ui.add_class(badge, "badge-violet");
  const NodeId clock = widgets::text_label(ui, "t-mono", ends_in(end));
  const NodeId badges = ui.hbox({badge, clock}, 10);
  ui.set_alignment(badges, dori_ui::css::Pos::CenterLeft);
  widgets::repeat_while_shown(ui, clock, kCountdownMs, [clock, end](Ui& u) {
    if (end && u.live(clock)) u.set_text(clock, ends_in(end));
  });

  const NodeId title = widgets::text_label(ui, "t-display", collection ? collection->name : "Wings");
  ui.set_style(title, "-fx-font-size: 56px;");
  const NodeId description = widgets::text_label(
      ui, "t-body",
      collection ? collection->description.value_or("") : "Animated 3D wings every Dori player sees.", true);
  ui.set_style(description, "-fx-font-size: 15px;");
  ui.set_max_width(description, 440);

  const NodeId shop = button_label(ui, {"button", "primary-button", "button-lg"}, "Shop the collection");
  widgets::on_action(ui, shop, [](Ui& u) { select_tab(u, 1); });
  const NodeId try_on = button_label(ui, {"button", "glass-button", "button-lg"}, "Try on");
  ui.set_graphic(try_on, ui.icon("eye", dori_ui::color::Color::parse("#E4E4E8"), 16, 1.9));
  // Looks the index up on the click, so it opens the wing then on show, not the one the card was
  // built with.
  widgets::on_action(ui, try_on, [hero = std::weak_ptr<HeroState>(state)](Ui& u) {
    if (const auto s = hero.lock()) item_pages::show_wings(app::app(), u, (*s->wings)[s->index]);
  });
  const NodeId price = ui.hbox({widgets::text_label(ui, "t-muted", "from"),
                                price_label(ui, starting_price(*state->wings), std::nullopt, 14)},
                               6);
  ui.set_alignment(price, dori_ui::css::Pos::CenterLeft);
  const NodeId buttons = ui.hbox({shop, try_on, price}, 12);
  ui.set_alignment(buttons, dori_ui::css::Pos::CenterLeft);

  const NodeId column = ui.vbox({badges, title, description, buttons}, 14);
  ui.set_alignment(column, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(column, {36, 20, 36, 44});
  // Lets the column shrink below the width of its texts, so a narrow card takes the room from here
  // and not from the stage, which keeps its minimum of 320.
  ui.set_min_width(column, 0);
  ui.set_hgrow(column, kGrowAlways);
  return column;
}

NodeId thumbnail(Ui& ui, const data::wings::Wing& wing) {
  const NodeId picture = art::wing_image_view(ui, wing.id, 62);
  ui.set_fit_width(picture, 62);
  const NodeId tile = ui.stack_pane({picture});
  dori_ui::layout::set_fixed_size(ui, tile, 76, 76);
  dori_ui::ui::Tooltip tip = dori_ui::ui::Tooltip::make(wing.name);
  tip.show_delay_ms = 1000;
  tip.hide_delay_ms = 200;
  ui.set_tooltip(tile, std::move(tip));
  return tile;
}

}  // namespace

// The earliest end among the wings; those without one are skipped. Ends of none, 900 and 500 give
// 500, and nothing is returned only when no wing has an end.
std::optional<std::int64_t> hero_end(const std::vector<data::wings::Wing>& wings) {
  std::optional<std::int64_t> end;
  for (const data::wings::Wing& wing : wings) {
    if (wing.available_until && (!end || *wing.available_until < *end)) end = wing.available_until;
  }
  return end;
}

// Each wing is priced through service_price under its key, "wings_" and the id, with its own price
// passed along. Results of 900, 500 and 700 give 500. The early return keeps the starting maximum
// from coming back as the price of an empty list.
std::int64_t starting_price(const std::vector<data::wings::Wing>& wings) {
  if (wings.empty()) return 0;
  std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
  for (const data::wings::Wing& wing : wings) lowest = std::min<std::int64_t>(lowest, service_price("wings_" + wing.id, wing.price));
  return lowest;
}

std::optional<std::string> featured_id(const dori_core::Env& env) {
  std::shared_ptr<const dori_core::Json> catalog;
  {
    // The lock is held only for this inner block: the copied pointer keeps the document alive, so
    // the lookup below runs without making other users of the cache wait.
    const data::catalog::LockedCache cache = data::catalog::lock_cache(env);
    catalog = cache->catalog;
  }
  if (!catalog || !catalog->is_object()) return std::nullopt;
  const auto it = catalog->find("featured");
  if (it == catalog->end() || it->is_null()) return std::nullopt;
  // A string comes back without its JSON quotes, any other value as its JSON text, so the string
  // "7" and the number 7 both match a collection whose id is 7.
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Picks the collection first and the wings second. The collection named as featured wins, then the
// first one, then none. Its wings in the store follow, or the whole store when it has none there,
// still under that collection. No choice comes back only when the store is empty, so a choice
// never holds an empty list.
std::optional<HeroChoice> hero_choice(const dori_core::Env& env) {
  const std::vector<data::catalog::Collection> collections = data::wings::store_collections(env);
  std::optional<data::catalog::Collection> featured;
  if (const std::optional<std::string> id = featured_id(env)) {
    const auto it = std::find_if(collections.begin(), collections.end(),
                                 [&](const data::catalog::Collection& c) { return c.id == *id; });
    if (it != collections.end()) featured = *it;
  }
  if (!featured && !collections.empty()) featured = collections.front();
  const std::vector<data::wings::Wing> store = data::wings::in_store(env);
  std::vector<data::wings::Wing> wings;
  for (const data::wings::Wing& wing : store) {
    if (!featured || wing.collection == featured->id) wings.push_back(wing);
  }
  if (wings.empty()) wings = store;
  if (wings.empty()) return std::nullopt;
  return HeroChoice{std::move(featured), std::make_shared<const std::vector<data::wings::Wing>>(std::move(wings))};
}

// Needs a list with at least one wing, as front() is read without a check. The order matters: the
// stage stands before the skin is asked for, since figure_from checks it, and the root and
// thumbnails stand before select, which returns early without a live root.
NodeId featured_hero(Ui& ui, const std::optional<data::catalog::Collection>& collection, HeroWings wings) {
  auto state = std::make_shared<HeroState>();
  state->wings = std::move(wings);
  const NodeId info = info_column(ui, collection, state, hero_end(*state->wings));

  state->picture = art::wing_image_view(ui, state->wings->front().id, 300);
  state->stage = ui.stack_pane({state->picture});
  ui.set_min_width(state->stage, 320);
  ui.set_min_height(state->stage, 360);
  ui.set_pref_width(state->stage, 360);
  ui.set_pref_height(state->stage, 380);
  if (const auto account = app::app()->account()) {
    cosmetic_ui::skin(ui, *account, [hero = std::weak_ptr<HeroState>(state)](Ui& u, std::optional<figure::Skin> skin) {
      if (const auto s = hero.lock()) figure_from(u, s, skin);
    });
  }

  const NodeId thumbnails = ui.vbox({}, 10);
  ui.set_alignment(thumbnails, dori_ui::css::Pos::Center);
  ui.set_padding(thumbnails, {0, 26, 0, 0});
  state->root = ui.hbox({info, state->stage, thumbnails}, 0);
  ui.set_alignment(state->root, dori_ui::css::Pos::CenterLeft);
  ui.set_min_height(state->root, 360);
  ui.add_class(state->root, "store-hero");
  const std::size_t shown = std::min(kThumbnails, state->wings->size());
  for (std::size_t i = 0; i < shown; ++i) {
    const NodeId tile = thumbnail(ui, (*state->wings)[i]);
    ui.set_event_handler(tile, dori_ui::event::EventType::Clicked,
                         [hero = std::weak_ptr<HeroState>(state), i](Ui& u, dori_ui::event::InputEvent&) {
                           if (const auto s = hero.lock()) select(u, s, i);
                         });
    state->thumbnails.push_back(tile);
    ui.insert_child(thumbnails, Ui::kEnd, tile);
  }
  // Hands the root a strong reference. The click, skin and timer closures hold weak ones, so
  // without it the state would not outlive the build and their lock() calls would come back empty.
  ui.set_data(state->root, state);
  select(ui, state, 0);

  // The state lives on the root; the closures below only look it up, so
  // nothing keeps the card alive once the page drops it.
  widgets::repeat_while_shown(ui, state->root, kRotationMs, [hero = std::weak_ptr<HeroState>(state)](Ui& u) {
    if (const auto s = hero.lock()) rotate(u, s);
  });
  // Strictly wider: 860 hides the thumbnails, 861 shows them. They are also unmanaged while
  // hidden, so their column takes no room in the row.
  ui.on(state->root, dori_ui::event::kWidthChanged, [thumbnails](Ui& u, NodeId self) {
    const dori_ui::node::Node* n = u.node(self);
    if (!n) return;
    const bool wide = n->width > kThumbnailsFrom;
    u.set_visible(thumbnails, wide);
    u.set_managed(thumbnails, wide);
  });

  // Cuts the card to round corners; the arc size of 40 is twice the 20 radius in the style select
  // sets. The rectangle starts at 0 by 0 and takes its size from the two bindings below, one for
  // each direction, so both are needed.
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_arc_size(clip, 40, 40);
  ui.set_clip(state->root, clip);
  ui.bind_size_to(state->root, dori_ui::event::kWidthChanged, clip);
  ui.bind_size_to(state->root, dori_ui::event::kHeightChanged, clip);
  return state->root;
}

}  // namespace dori_launcher::screens::store::view
