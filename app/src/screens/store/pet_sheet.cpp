// The sprite-sheet player behind every pet picture: the still picture and
// the sheet load on the picture workers, the sheets of this UI thread in a
// four-entry cache, and one frame timer per playing view that moves its
// viewport 16 times a second while the view is on screen. A view's timer
// is freed when the view goes, whether it was playing or stopped.

#include <algorithm>
#include <exception>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::art {

namespace {

using dori_ui::image::Image;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr int kColumns = 8;
constexpr int kRows = 6;
constexpr std::int64_t kFrames = kColumns * kRows;
constexpr double kStepMs = 62.5;

struct CachedSheet {
  std::string key;
  Image sheet;
};

std::vector<CachedSheet>& sheet_cache() {
  thread_local std::vector<CachedSheet> cache;
  return cache;
}

void cache_sheet(const std::string& key, const Image& sheet) {
  std::vector<CachedSheet>& cache = sheet_cache();
  std::erase_if(cache, [&](const CachedSheet& e) { return e.key == key; });
  cache.push_back({key, sheet});
  if (cache.size() > kCachedSheets) cache.erase(cache.begin());
}

// The sheet of the key, now the most recently used; none when not cached.
std::optional<Image> take_cached(const std::string& key) {
  std::vector<CachedSheet>& cache = sheet_cache();
  const auto it = std::ranges::find_if(cache, [&](const CachedSheet& e) { return e.key == key; });
  if (it == cache.end()) return std::nullopt;
  std::rotate(it, it + 1, cache.end());
  return cache.back().sheet;
}

// The files whose fetch ahead waits or runs on the picture workers, by
// the producer (its data folder) and file id.
using AheadKey = std::pair<const Producer*, std::string>;
struct AheadQueue {
  std::mutex mutex;
  std::set<AheadKey> queued;
};
AheadQueue& ahead_queue() {
  static AheadQueue queue;
  return queue;
}

void forget_ahead(const AheadKey& key) {
  AheadQueue& q = ahead_queue();
  const std::lock_guard lock(q.mutex);
  q.queued.erase(key);
}

// Brings the file in on the picture workers, unless it is on its way already.
void fetch_ahead(const std::shared_ptr<Producer>& producer, const std::string& id) {
  if (!producer) return;
  AheadKey key{producer.get(), id};
  {
    AheadQueue& q = ahead_queue();
    const std::lock_guard lock(q.mutex);
    if (!q.queued.insert(key).second) return;
  }
  picture_pool().submit([producer, key = std::move(key)] {
    try {
      producer->fetch_ahead(key.second);
    } catch (...) {
      forget_ahead(key);
      throw;
    }
    forget_ahead(key);
  });
}

dori_ui::node::Viewport frame_at(double sheet_width, double sheet_height, std::int64_t wall_ms) {
  const std::int64_t f = ((wall_ms * 16 / 1000) % kFrames + kFrames) % kFrames;
  const double w = sheet_width / kColumns;
  const double h = sheet_height / kRows;
  return {static_cast<double>(f % kColumns) * w, static_cast<double>(f / kColumns) * h, w, h};
}

bool in_window(const Ui& ui, NodeId node) { return ui.window_of(node).has_value(); }

// The state's frame timer when its slot still holds it.
dori_ui::anim::FrameTimer* own_timer(Ui& ui, const SheetState& state) {
  if (!state.timer || *state.timer >= ui.frame_timers().size()) return nullptr;
  dori_ui::anim::FrameTimer& t = ui.frame_timers()[*state.timer];
  return dori_ui::anim::runs(t, state.timer_tag) ? &t : nullptr;
}

void free_timer(Ui& ui, SheetState& state) {
  if (own_timer(ui, state)) ui.free_frame_timer(*state.timer);
  state.timer.reset();
  state.timer_tag.reset();
}

// Kept on the view: when the view goes, its frame timer goes too (freed
// on the UI thread's next turn, the Ui being in the middle of the removal).
struct TimerOwner {
  std::shared_ptr<SheetState> state;
  dori_ui::app::Wake wake;
  TimerOwner(std::shared_ptr<SheetState> s, dori_ui::app::Wake w) : state(std::move(s)), wake(std::move(w)) {}
  TimerOwner(const TimerOwner&) = delete;
  TimerOwner& operator=(const TimerOwner&) = delete;
  ~TimerOwner() {
    if (state->timer) (void)wake.post([state = state](Ui& u) { free_timer(u, *state); });
  }
};

// What one frame animation keeps between its steps.
struct FrameStep {
  std::uint64_t last_change = 0;
  double sheet_width = 0;
  double sheet_height = 0;
};

}  // namespace

dori_ui::node::Viewport sheet_frame(const Image& sheet, std::int64_t wall_ms) {
  return frame_at(sheet.width(), sheet.height(), wall_ms);
}

std::vector<std::string> cached_sheet_keys() {
  std::vector<std::string> keys;
  for (const CachedSheet& e : sheet_cache()) keys.push_back(e.key);
  return keys;
}

void forget_cached_sheets() { sheet_cache().clear(); }

PetSheet PetSheet::of(Ui& ui, const std::shared_ptr<Producer>& producer, const std::string& pet,
                      const std::optional<std::string>& preview, const std::optional<std::string>& sheet, double size,
                      bool play, std::string_view kind) {
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_fit_width(view, size);
  ui.set_fit_height(view, size);
  ui.set_preserve_ratio(view, true);
  ui.set_smooth(view, true);
  if (dori_ui::node::Node* n = ui.node(view)) n->mouse_transparent = true;
  const int frame = pet_frame_size(size);
  PetSheet made{pet_key(pet, frame), std::make_shared<SheetState>(), view, frame, sheet, producer};
  if ((preview && producer) || !kind.empty()) {
    widgets::pooled(
        ui, picture_pool(),
        [producer, file = preview, size, kind = std::string(kind)] {
          std::optional<Image> picture = file && producer ? producer->pet_preview(*file, size) : std::nullopt;
          return picture || kind.empty() ? picture : kind_picture(kind, size, size);
        },
        [state = made.state, view](Ui& u, std::optional<Image> picture) {
          if (!picture) return;
          state->picture = picture;
          // Shown unless a sheet plays: a pet without a sheet shows it too.
          if (!u.live(view) || (state->playing && state->timer)) return;
          u.set_image(view, std::move(picture));
          u.set_viewport(view, std::nullopt);
        });
  }
  if (sheet) fetch_ahead(producer, *sheet);
  if (play) {
    // In a window it plays, taken out of one it stops.
    ui.on(view, dori_ui::event::kSceneChanged,
          [made](Ui& u, NodeId node) { made.play(u, in_window(u, node)); });
  }
  return made;
}

void PetSheet::play(Ui& ui, bool playing) const {
  if (!state) return;
  if (ui.live(view)) ui.toggle_class(view, "sheet-playing", playing);
  if (state->playing == playing) return;
  state->playing = playing;
  if (!playing) {
    if (dori_ui::anim::FrameTimer* t = own_timer(ui, *state)) t->active = false;
    ui.set_image(view, state->picture);
    ui.set_viewport(view, std::nullopt);
    return;
  }
  if (const std::optional<Image> cached = take_cached(key)) {
    start(ui, *cached);
    return;
  }
  const std::optional<std::string> file = state->override_sheet ? state->override_sheet : sheet;
  if (!file || !producer) return;
  widgets::pooled(
      ui, picture_pool(), [producer = producer, file = *file, frame = frame] { return producer->pet_sheet(file, frame); },
      [self = *this](Ui& u, std::optional<Image> loaded) {
        if (!loaded) return;
        cache_sheet(self.key, *loaded);
        if (self.state->playing && u.live(self.view)) self.start(u, *loaded);
      });
}

void PetSheet::start(Ui& ui, const Image& loaded) const {
  if (!state || !ui.live(view)) return;
  ui.set_image(view, loaded);
  ui.set_viewport(view, sheet_frame(loaded, dori::clock::now_millis()));
  free_timer(ui, *state);
  auto step = std::make_shared<FrameStep>(FrameStep{0, loaded.width(), loaded.height()});
  auto handler = std::make_shared<const std::function<void(Ui&, std::uint64_t)>>(
      [step, state = state, view = view](Ui& u, std::uint64_t now) {
        if (!u.live(view)) {
          free_timer(u, *state);
          return;
        }
        // Off screen (scrolled out of view, hidden, out of a window, or the
        // window out of sight) the frame stays and no pulse is asked for:
        // whatever brings the view back brings a pulse.
        const bool seen = dori_ui::render_gate::node_on_screen(u, view);
        if (dori_ui::anim::FrameTimer* own = own_timer(u, *state)) own->idle = !seen;
        if (!seen) return;
        if (now - step->last_change < kSheetStepNs && now >= step->last_change) return;
        step->last_change = now;
        u.set_viewport(view, frame_at(step->sheet_width, step->sheet_height, dori::clock::now_millis()));
      });
  dori_ui::anim::FrameTimer timer;
  timer.handler = handler;
  timer.name = "dori_launcher::screens::store::art::PetSheet::start";
  timer.pace = std::make_shared<const double>(kStepMs);
  timer.slot = dori_ui::anim::kTimerGated;
  state->timer = ui.add_frame_timer(std::move(timer));
  state->timer_tag = handler;
  ui.start_timer(*state->timer);
  if (!ui.data_of<TimerOwner>(view)) ui.set_data(view, std::make_shared<TimerOwner>(state, ui.waker()));
}

PetSheet pet_sheet_async(PetSheet sheet, const std::optional<std::string>& large) {
  if (sheet.frame <= 176 || !sheet.state) return sheet;
  sheet.state->override_sheet = large;
  if (large) fetch_ahead(sheet.producer, *large);
  return sheet;
}

}  // namespace dori_launcher::screens::store::art
