// The player viewers of the pages that show glove and boot effects, and the
// effect lists their pages read behind the limb step.

#include <algorithm>
#include <atomic>

#include "dori/core/data/wear.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/skin3d/limb_fx.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/atlas.hpp"

namespace dori_ui::skin3d::limb_fx {

namespace {

namespace wear = dori_core::data::wear;

// One count for the whole process, raised on worker threads. Relaxed order is enough, as no other
// data depends on it.
std::atomic<std::uint64_t> list_reads{0};

std::int32_t colour_of(const wear::WearSettings& settings, std::string_view item) {
  return tint_of_colour(wear::WearSettings::color_of(settings.colors, item).value_or(0));
}

// The viewer each page asks for: the store shows back items from behind,
// the locker's skin viewer stands still until dragged.
ViewerOptions options_for(const Page& page) {
  ViewerOptions options;
  if (const auto* store = std::get_if<StorePage>(&page)) {
    options.yaw = store->from_behind ? 160 : 25;
  } else if (const auto* skin = std::get_if<SkinPage>(&page)) {
    options.yaw = skin->start_angle;
    options.auto_rotate = false;
  } else {
    // Reached only for an OutfitPage. A further page type would need its own branch above, as
    // std::get throws on any other.
    options.yaw = std::get<OutfitPage>(page).start_angle;
  }
  return options;
}

// The page's latest list for the limb step; each call but the first after
// a delivery starts a read on a worker unless one is under way.
struct ReadBehind {
  Page page;
  std::filesystem::path data_dir;
  std::shared_ptr<Attached> attached;
  std::vector<WornEffect> latest;
  bool fresh = true;  // `latest` was just read
  bool reading = false;
};

std::vector<WornEffect> next_list(const std::shared_ptr<ReadBehind>& cell, const app::Wake& wake) {
  // The first call hands out the list that start_effects stored. Later calls start a read unless
  // one is pending, and get the list at hand without waiting for it.
  if (std::exchange(cell->fresh, false) || cell->reading) return cell->latest;
  cell->reading = true;
  ++cell->attached->requests;
  // The worker holds the cell weakly and gets its own copies of page and directory. If the limb
  // step is gone by the time the list arrives, the list is dropped.
  const std::weak_ptr<ReadBehind> weak = cell;
  const bool started =
      dori::thread::spawn_behind("dori-limb-fx", [weak, wake, page = cell->page, data = cell->data_dir] {
        // Stays empty if the read throws. It is still posted, so that reading is cleared and a
        // later call can try again.
        std::vector<WornEffect> list;
        try {
          list = page_effects(page, data);
        } catch (...) {
          dori::thread::report_caught("dori_ui::skin3d::limb_fx::attach");
        }
        (void)wake.post([weak, list = std::move(list)](ui::Ui&) mutable {
          if (const auto c = weak.lock()) {
            c->latest = std::move(list);
            c->reading = false;
            ++c->attached->lists;
          }
        });
      }).ok();
  // No worker means no delivery, so the flag is cleared here; otherwise no further read would
  // start.
  if (!started) cell->reading = false;
  return cell->latest;
}

// What the worker hands back to the UI thread at attach.
struct FirstRead {
  bool performance_mode = false;
  std::shared_ptr<const wings3d::Atlas> sheet;
  std::vector<WornEffect> effects;
};

void start_effects(ui::Ui& ui, node::NodeId viewer, bool slim, std::shared_ptr<ReadBehind> cell, FirstRead read) {
  const std::shared_ptr<Attached> attached = ui.data_of<Attached>(viewer);
  const std::shared_ptr<ViewerHandle> handle = scene3d::view::viewer_handle_of(ui, viewer);
  // The viewer may have been removed while the worker was reading.
  if (!attached || !handle) return;
  // Set before the performance mode check: decided means that the question is settled, not that
  // effects are running.
  attached->decided = true;
  if (read.performance_mode) return;
  // Has to be in place before the limb step starts, since its first call of next_list returns this
  // list without reading.
  cell->latest = std::move(read.effects);
  ++attached->lists;
  // The callback is what keeps the cell alive once this function returns.
  attached->effect_node = start_limb_step(ui, *handle, std::move(read.sheet),
                                          [cell, wake = ui.waker()] { return next_list(cell, wake); }, slim);
}

}  // namespace

std::vector<WornEffect> equipped_effects(const std::filesystem::path& data_dir) {
  const wear::WearSettings settings = wear::load_settings(data_dir);
  std::vector<WornEffect> effects;
  // The order is fixed, wrist then ankle, however the settings list them. A slot that is missing
  // or holds an item of no known kind adds nothing, so the result has zero to two effects.
  for (const std::string_view slot : {"wrist", "ankle"}) {
    const auto it = std::ranges::find_if(settings.slots, [slot](const auto& entry) { return entry.first == slot; });
    if (it == settings.slots.end()) continue;
    if (const auto name = kind_from_name(it->second)) effects.push_back({std::string(*name), colour_of(settings, it->second)});
  }
  return effects;
}

std::vector<WornEffect> page_effects(const Page& page, const std::filesystem::path& data_dir) {
  list_reads.fetch_add(1, std::memory_order_relaxed);
  if (const auto* store = std::get_if<StorePage>(&page)) {
    if (!store->effect) return {};
    return {{*store->effect, colour_of(wear::load_settings(data_dir), store->item_id)}};
  }
  // An outfit page reads from its own directory and ignores data_dir.
  if (const auto* outfit = std::get_if<OutfitPage>(&page)) return equipped_effects(outfit->data_dir);
  return equipped_effects(data_dir);
}

std::uint64_t effect_list_reads() { return list_reads.load(std::memory_order_relaxed); }

void attach_effects(ui::Ui& ui, node::NodeId viewer, bool slim, const dori_core::Env& env, Page page) {
  if (!ui.node(viewer)) return;
  const auto* store = std::get_if<StorePage>(&page);
  // A store item without an effect gets no Attached data and starts no worker.
  if (store && !store->effect) return;
  auto attached = std::make_shared<Attached>();
  // Set on the viewer before the worker starts, as start_effects looks it up there and gives up
  // without it.
  ui.set_data(viewer, attached);
  auto cell = std::make_shared<ReadBehind>(ReadBehind{std::move(page), env.data_dir, attached, {}});
  const bool started = dori::thread::spawn_behind(
      "dori-limb-fx", [wake = ui.waker(), env, cell, viewer, slim] {
        FirstRead read;
        try {
          // Read first, so that performance mode spares loading the atlas and the effect list.
          read.performance_mode = dori_core::settings::Settings::load(env.data_dir).performance_mode;
          if (!read.performance_mode) {
            read.sheet = wings3d::load_atlas(env);
            read.effects = page_effects(cell->page, cell->data_dir);
          }
        } catch (...) {
          dori::thread::report_caught("dori_ui::skin3d::limb_fx::attach");
          // A failed read is treated like performance mode: the viewer stays without effects, but
          // is still marked as decided.
          read.performance_mode = true;
        }
        (void)wake.post([cell, viewer, slim, read = std::move(read)](ui::Ui& u) mutable {
          start_effects(u, viewer, slim, std::move(cell), std::move(read));
        });
      }).ok();
  // Without a worker nothing will be posted, so the matter is settled here, with no effects.
  if (!started) attached->decided = true;
}

std::optional<node::NodeId> attach(ui::Ui& ui, node::NodeId target, std::optional<std::span<const std::uint8_t>> skin,
                                   bool slim, const dori_core::Env& env, Page page) {
  if (!ui.node(target) || !skin) return std::nullopt;
  std::optional<PlayerModel> model = build_player_model(*skin, slim, std::nullopt);
  if (!model) return std::nullopt;
  return attach(ui, target, std::move(*model), env, std::move(page));
}

std::optional<node::NodeId> attach(ui::Ui& ui, node::NodeId target, PlayerModel model, const dori_core::Env& env,
                                   Page page) {
  if (!ui.node(target)) return std::nullopt;
  // Read before the model is moved into the viewer on the next line.
  const bool slim = model.slim;
  // The options are taken from the page here, before attach_effects receives it by move.
  const node::NodeId viewer = create_viewer_with(ui, std::move(model), options_for(page));
  attach_effects(ui, viewer, slim, env, std::move(page));
  // The target keeps its old children until the new viewer exists; the failing returns above leave
  // them untouched.
  ui.replace_children(target, {viewer});
  return viewer;
}

}  // namespace dori_ui::skin3d::limb_fx
