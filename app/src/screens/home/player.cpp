/*
 * Puts the player's figure on the home stage and keeps it in step with the skin and the equipped
 * cosmetics. attach registers a holder and finds a skin, and show_skin then either puts the kept
 * figure back or starts a build, whose slow part runs on a worker before spawn_in places the
 * result on the UI thread. The thread's HomePlayer record ties this together: it holds the figure
 * across pages, the holder, the skin, the last equipped items read and the key of the look shown.
 * Comparing look keys decides whether a figure can stay; refresh and a reused figure have a worker
 * check this again and cross-fade when it differs.
 */
#include "dori/launcher/screens/home/player.hpp"

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "dori/core/data/wings/wings.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/settings/file_state.hpp"
#include "dori/launcher/screens/cosmetics/wardrobe.hpp"
#include "dori/launcher/screens/home/player/spawn.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home_player {
namespace {

using dori_ui::ui::Ui;

constexpr double kFirstBuildDelayMs = 700;
constexpr double kCrossFadeMs = 320;

std::filesystem::path data_dir() { return app::app()->env().data_dir; }

std::optional<figure::Skin> tour_skin() {
  const std::optional<std::string> path = dori_system::properties::get("dori.tourSkin");
  if (!path) return std::nullopt;
  dori::Result<std::string> bytes = dori_core::files::read_file(*path);
  // An unreadable or empty file counts as no skin, and attach then shows nothing.
  if (!bytes || bytes->empty()) return std::nullopt;
  auto png = std::make_shared<const std::vector<std::uint8_t>>(bytes->begin(), bytes->end());
  return figure::Skin{std::move(png), dori_system::properties::get("dori.tourSlim") == "true"};
}

// The account's own skin, else the default one: a signed-in player always
// has a figure under the name tag.
figure::Skin own_or_default(std::optional<figure::Skin> fetched) {
  return fetched ? std::move(*fetched) : figure::default_skin();
}

// A node can be live and yet in no window, as the kept figure is between two pages.
bool in_window(const Ui& ui, NodeId node) { return ui.live(node) && ui.window_of(node).has_value(); }

// The worker's part of a figure's build: the skin's figure prepared (so
// that the UI thread builds no model), the dressing and the equipped items
// read.
std::function<BuiltLook()> prepared_build(const figure::Skin& skin) {
  // The environment and the preparation are fetched here, on the calling thread; the worker only
  // runs them.
  return [env = app::app()->env(), prepare = figure::maker().preparation(skin)] {
    prepare();
    return build_idle(env);
  };
}

// The figure of that look, dressed; none when the skin cannot make one.
std::optional<NodeId> build_figure(Ui& ui, const figure::Skin& skin, const cosmetic_ui::Dressing& built) {
  const figure::Look look = cosmetic_ui::look_of(skin, built, 0);
  // The aura is not part of the viewer and is attached to it afterwards, so both ways of building
  // go through here.
  const std::optional<NodeId> figure = figure::maker().idle_viewer(ui, look);
  if (figure && look.aura) figure::maker().attach_aura(ui, *figure, *look.aura);
  return figure;
}

// The holder's handler: a holder once shown that leaves the window gives
// its figure back and is forgotten.
void follow_holder(Ui& ui, NodeId holder, bool& was_shown) {
  if (ui.window_of(holder)) {
    was_shown = true;
    return;
  }
  if (!was_shown) return;
  was_shown = false;
  bool registered = false;
  {
    // The borrow ends with this block, because detach_figure borrows the record again. A holder
    // that is no longer the registered one changes nothing: the figure may already stand in the
    // holder of a newer page.
    auto record = player().borrow_mut();
    registered = record->holder == holder;
    if (registered) record->holder.reset();
  }
  if (registered) detach_figure(ui);
}

void refresh_done(Ui& ui, const cosmetic_ui::Dressing& built, const figure::Skin& skin, const std::string& key,
                  NodeId holder) {
  const std::optional<NodeId> figure = build_figure(ui, skin, built);
  // Without a new figure the old one stays, and so does its key, so a later check tries again.
  if (!figure) return;
  // The holder may have left while the worker ran. The record does not know the new figure yet, so
  // it is destroyed here.
  if (!in_window(ui, holder)) {
    ui.destroy(*figure);
    return;
  }
  ui.set_min_size(*figure, 0, 0);
  std::optional<NodeId> previous;
  {
    auto record = player().borrow_mut();
    record->last_key = key;
    previous = std::exchange(record->figure, figure);
  }
  ui.set_opacity(*figure, 0);
  // Added on top while the previous figure stays beneath, so the stage is not empty during the
  // fade; the previous one goes when the fade ends.
  ui.insert_child(holder, Ui::kEnd, *figure);
  const std::size_t fade = ui.fade(*figure, std::nullopt, 1.0, kCrossFadeMs);
  ui.animation(fade)->set_on_finished(dori_ui::anim::make_action([fade, previous, figure](Ui& u) {
    u.remove_animation(fade);
    if (previous && previous != figure && u.live(*previous)) u.destroy(*previous);
  }));
  ui.play(fade);
}

// Reads the equipped cosmetics on a worker; when they make another look than
// the figure's, the figure is rebuilt and cross-fades in.
void recheck_look(Ui& ui, const figure::Skin& skin, std::string last_key, NodeId holder) {
  // Two trips to the worker: the first only reads the equipped items, and the costly build follows
  // only when their key differs from the figure's.
  widgets::background(
      ui, [dir = data_dir()] { return wardrobe::equipped(dir); },
      [skin, last_key = std::move(last_key), holder](Ui& u, const wardrobe::Equipped& equipped) {
        player().borrow_mut()->equipped = equipped;
        if (look_key(skin, equipped) == last_key) return;
        widgets::background(u, prepared_build(skin),
                            [skin, holder](Ui& later, const BuiltLook& built) {
                              // The items may have changed again between the two reads, so the
                              // record and the key take those the build itself read.
                              player().borrow_mut()->equipped = built.equipped;
                              refresh_done(later, built.dressing, skin, look_key(skin, built.equipped), holder);
                            });
      });
}

}  // namespace

// One record per thread, without a lock; it is meant for the UI thread. Borrows are kept short,
// since many functions here borrow it themselves.
app::BorrowCell<HomePlayer>& player() {
  thread_local app::BorrowCell<HomePlayer> record;
  return record;
}

// Reads the equipped items itself, so it suits a worker; UI code passes items already read to the
// other overload.
std::string look_key(const figure::Skin& skin, const std::filesystem::path& data_dir) {
  return look_key(skin, wardrobe::equipped(data_dir));
}

// Two looks with the same key are taken as the same figure. A slim skin with hash 42 and the cape
// red begins 42:true:red|, followed by wings and aura. A missing cape gives an empty part, and a
// skin without image data hashes as empty bytes.
std::string look_key(const figure::Skin& skin, const wardrobe::Equipped& equipped) {
  const std::string_view bytes =
      skin.png ? std::string_view(reinterpret_cast<const char*>(skin.png->data()), skin.png->size()) : std::string_view();
  const std::string inner =
      equipped.cape.value_or("") + "|" + cosmetic_ui::optional_id(equipped.wings) + "|" + cosmetic_ui::optional_id(equipped.aura);
  return std::to_string(dori_core::settings::content_hash(bytes)) + ":" + (skin.slim ? "true" : "false") + ":" + inner;
}

void attach(Ui& ui, std::optional<NodeId> name_tag, NodeId holder, NodeId stage) {
  const app::AppPtr owner = app::app();
  const std::optional<dori_net::auth::session::MinecraftSession> account = owner->account();
  std::optional<figure::Skin> tour;
  // The tour skin is tried only without an account. If there is none either, nothing has been
  // touched yet.
  if (!account) {
    tour = tour_skin();
    if (!tour) return;
  }
  // The figure leaves its old holder before the new one is registered, so it is free to be put in
  // there.
  detach_figure(ui);
  auto was_shown = std::make_shared<bool>(false);
  // Each holder gets its own flag, so the handler of an earlier page does not act on this one's
  // showing.
  ui.on(holder, dori_ui::event::kSceneChanged, [was_shown](Ui& u, NodeId h) { follow_holder(u, h, *was_shown); });
  player().borrow_mut()->holder = holder;
  const StageContext context{name_tag, holder, stage};
  if (tour) {
    show_skin(ui, context, std::move(tour));
    return;
  }
  if (std::optional<figure::Skin> remembered = cosmetic_ui::cached_skin(account->uuid)) {
    show_skin(ui, context, std::move(remembered));
    return;
  }
  // The answer can come after the page has gone; show_skin checks the holder for that.
  cosmetic_ui::skin(ui, *account, [context](Ui& u, std::optional<figure::Skin> fetched) {
    show_skin(u, context, own_or_default(std::move(fetched)));
  });
}

void show_skin(Ui& ui, const StageContext& stage, std::optional<figure::Skin> skin) {
  if (!skin || !ui.live(stage.holder)) return;
  std::optional<NodeId> kept;
  bool first = false;
  {
    auto record = player().borrow_mut();
    // The skin is stored even when the figure is kept, since refresh builds from it.
    record->skin = skin;
    // The look as of the last read; a worker checks it again below.
    if (record->figure && ui.live(*record->figure) && record->equipped &&
        record->last_key == look_key(*skin, *record->equipped)) {
      kept = record->figure;
    } else {
      // True once per record. The flag is set when the first build is planned, not when it ends,
      // so a second call during the delay builds without waiting.
      first = !std::exchange(record->first_build_started, true);
    }
  }
  if (kept) {
    // The figure may have been taken away in the middle of an animation, so opacity, scale and
    // height are put back to their resting values; otherwise it could return half faded.
    ui.replace_children(stage.holder, {*kept});
    ui.set_opacity(*kept, 1);
    ui.set_transform_field(*kept, &dori_ui::node::Node::scale_x, 1);
    ui.set_transform_field(*kept, &dori_ui::node::Node::scale_y, 1);
    ui.set_transform_field(*kept, &dori_ui::node::Node::translate_y, 0);
    if (stage.name_tag && ui.live(*stage.name_tag)) ui.set_opacity(*stage.name_tag, 1);
    // Equipped meanwhile (say on the Locker page): the figure follows.
    recheck_look(ui, *skin, player().borrow()->last_key, stage.holder);
    return;
  }
  if (!first) {
    start_build(ui, *skin, stage);
    return;
  }
  if (stage.name_tag && ui.live(*stage.name_tag)) ui.set_opacity(*stage.name_tag, 0);
  // An empty key frame makes the timeline a plain timer, which removes its own record before the
  // build starts.
  const std::size_t delay = ui.timeline({dori_ui::anim::KeyFrame{kFirstBuildDelayMs, {}, nullptr}});
  ui.animation(delay)->set_on_finished(dori_ui::anim::make_action([delay, skin = *skin, stage](Ui& u) {
    u.remove_animation(delay);
    start_build(u, skin, stage);
  }));
  ui.play(delay);
}

void start_build(Ui& ui, const figure::Skin& skin, const StageContext& stage) {
  widgets::background(ui, prepared_build(skin),
                      [skin, stage](Ui& u, const BuiltLook& built) {
                        // Stored so that the next show_skin can compare keys without reading files
                        // on the UI thread.
                        player().borrow_mut()->equipped = built.equipped;
                        spawn_in(u, built.dressing, skin, look_key(skin, built.equipped), stage);
                      });
}

BuiltLook build_idle(const dori_core::Env& env) {
  // The figure's wings are looked up on the UI thread as it is made: the
  // lists they come from are read and built here, so that lookup finds them
  // ready whichever worker would have read them first.
  (void)dori_core::data::wings::all(env);
  return {cosmetic_ui::load_dressing(env), wardrobe::equipped(env.data_dir)};
}

void spawn_in(Ui& ui, const cosmetic_ui::Dressing& built, const figure::Skin& skin, const std::string& key,
              const StageContext& stage) {
  const std::optional<NodeId> figure = build_figure(ui, skin, built);
  if (!figure) return;
  // Being live is enough here, unlike in refresh_done: a first figure may be placed before its
  // holder is in a window.
  if (!ui.live(stage.holder)) {
    ui.destroy(*figure);
    return;
  }
  std::optional<NodeId> previous;
  {
    auto record = player().borrow_mut();
    record->last_key = key;
    // The record is switched over before the nodes are. The previous figure is destroyed only
    // after the holder has its new child.
    previous = std::exchange(record->figure, figure);
  }
  ui.set_min_size(*figure, 0, 0);
  ui.replace_children(stage.holder, {*figure});
  if (previous && previous != figure && ui.live(*previous)) ui.destroy(*previous);
  play_entrance(ui, *figure, stage, entrance_seed());
}

void refresh(Ui& ui) {
  std::optional<NodeId> holder;
  std::optional<figure::Skin> skin;
  std::string last_key;
  {
    // The values are copied out and the borrow ends before recheck_look. Without a holder in a
    // window nothing is done; the next attach compares the looks anyway.
    auto record = player().borrow();
    holder = record->holder;
    skin = record->skin;
    last_key = record->last_key;
  }
  if (!holder || !in_window(ui, *holder) || !skin) return;
  recheck_look(ui, *skin, std::move(last_key), *holder);
}

void account_changed(Ui& ui) {
  const app::AppPtr owner = app::app();
  const std::optional<dori_net::auth::session::MinecraftSession> account = owner->account();
  if (!account) return;
  // The id goes along with the request, so that skin_fetched can tell whose answer it is.
  cosmetic_ui::refresh_account_skin(ui, *account, [id = account->uuid](Ui& u, std::optional<figure::Skin> fetched) {
    skin_fetched(id, u, own_or_default(std::move(fetched)));
  });
}

void skin_fetched(const std::string& account_id, Ui& ui, std::optional<figure::Skin> skin) {
  if (!skin) return;
  const std::optional<dori_net::auth::session::MinecraftSession> account = app::app()->account();
  // An answer for an account that is no longer the current one is dropped, so it cannot replace
  // the new account's skin.
  if (!account || account->uuid != account_id) return;
  player().borrow_mut()->skin = std::move(skin);
  refresh(ui);
}

// Gives the figure only while it is in a window and has an idle state; a figure kept between pages
// does not count.
std::optional<NodeId> is_showing(const Ui& ui) {
  const std::optional<NodeId> figure = player().borrow()->figure;
  if (!figure || !in_window(ui, *figure) || !figure::idle_state(ui, *figure)) return std::nullopt;
  return figure;
}

// The record keeps the figure, which is what lets show_skin put it back without a build. A figure
// without a parent is left as it is.
void detach_figure(Ui& ui) {
  const std::optional<NodeId> figure = player().borrow()->figure;
  if (!figure) return;
  const dori_ui::node::Node* node = ui.node(*figure);
  if (node && node->parent) ui.detach(*figure);
}

}  // namespace dori_launcher::screens::home_player
