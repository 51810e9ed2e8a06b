// Animated cloak cards: the ticker that shows the frame due on a card's
// ImageView, the lazy renders of frames not cached yet, and the press that
// stops a card on frame 0.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/launcher/screens/cosmetics/card_frames.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::cosmetic_ui {
namespace {

using dori_ui::image::Image;
using dori_ui::ui::Ui;

// At most one missing frame is rendered per card in this span.
constexpr std::uint64_t kLazyRenderGapNs = 40'000'000;

// One animated card's state, shared by its ticker and its handlers. The
// times are those of the frame pulse; none: not yet (the first pulse's
// time is 0, so 0 cannot mean "never").
struct Ticker {
  std::shared_ptr<const AnimatedCard> card;
  std::string memory;
  FrameList frames;
  std::uint64_t cycle_ms = 0;
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> last_render;
  std::size_t shown = 0;
  std::size_t slot = 0;
};

// The handlers a shown card leaves on its target, kept on the target so a
// card shown again in the same holder takes their place instead of piling
// up beside them.
struct TargetHandlers {
  std::vector<std::uint64_t> changes;
  std::vector<std::uint64_t> inputs;
};

void drop_card_handlers(Ui& ui, NodeId target) {
  const std::shared_ptr<TargetHandlers> old = ui.data_of<TargetHandlers>(target);
  if (!old) return;
  for (const std::uint64_t id : old->changes) ui.remove_handlers(target, id);
  for (const std::uint64_t id : old->inputs) ui.remove_event_handler(target, id);
  ui.set_data(target, std::make_shared<TargetHandlers>());
}

TargetHandlers& card_handlers(Ui& ui, NodeId target) {
  std::shared_ptr<TargetHandlers> handlers = ui.data_of<TargetHandlers>(target);
  if (!handlers) {
    handlers = std::make_shared<TargetHandlers>();
    ui.set_data(target, handlers);
  }
  return *handlers;
}

// The picture of frame i > 0 from the card's frame list, rendered and kept
// when missing.
std::optional<Image> later_frame(const Ticker& t, std::size_t i, double width, double height) {
  FrameCards& kept = cache().frame_cards;
  FrameCardKey key{t.memory, i};
  if (const Image* hit = kept.find(key)) return *hit;
  std::optional<Image> picture = render_frame((*t.frames)[i], width, height);
  if (picture) (void)kept.insert(std::move(key), *picture, picture->bytes());
  return picture;
}

bool cached(const Ticker& t, std::size_t i) {
  CosmeticUiCache& c = cache();
  if (i == 0) return c.cards.contains(t.memory);
  return c.frame_cards.contains(FrameCardKey{t.memory, i});
}

void animated_card_tick(Ui& ui, Ticker& t, std::uint64_t now) {
  if (!t.start) t.start = now;
  const std::size_t due = due_frame(*t.frames, (now - *t.start) / 1'000'000);
  if (due == t.shown) return;
  if (!cached(t, due)) {
    if (t.last_render && now - *t.last_render < kLazyRenderGapNs) return;
    if (dori_ui::render_gate::is_active()) return;
    t.last_render = now;
  }
  t.shown = due;
  const AnimatedCard& card = *t.card;
  ui.set_image(card.view, due == 0 ? cached_card_picture(card.key, t.frames, card.width, card.height)
                                   : later_frame(t, due, card.width, card.height));
}

// From frame 0 at the next pulse; also on a detach, whose pulse after then
// stops the loop of a view out of its window.
void restart_card_animation(Ui& ui, Ticker& t) {
  t.start.reset();
  // The slot is freed with the view: a live view means it is still this card's.
  if (ui.live(t.card->view)) ui.start_timer(t.slot);
}

void stop_card_animation(Ui& ui, Ticker& t) {
  const AnimatedCard& card = *t.card;
  if (!ui.live(card.view)) return;
  ui.frame_timers()[t.slot].active = false;
  t.shown = 0;
  ui.set_image(card.view, cached_card_picture(card.key, t.frames, card.width, card.height));
}

// The frames arrived (UI thread).
void animate(Ui& ui, const std::shared_ptr<const AnimatedCard>& card, FrameList frames) {
  if (!frames || frames->empty() || !ui.live(card->view)) return;
  const std::string memory = memory_key(card->key, card->width, card->height);
  if (!cache().cards.contains(memory)) cache().cards.insert(memory, card->still);
  if (frames->size() == 1) return;

  auto ticker = std::make_shared<Ticker>();
  ticker->card = card;
  ticker->memory = memory;
  ticker->cycle_ms = cycle_ms(*frames);
  ticker->frames = std::move(frames);
  // Runs while the view is on screen; freed with the view.
  ticker->slot = dori_ui::scene3d::view::while_shown_paced(
      ui, card->view, nullptr, [ticker](Ui& u, std::uint64_t now) { animated_card_tick(u, *ticker, now); },
      "dori_launcher::screens::cosmetic_ui::animated_card_tick");
  TargetHandlers& handlers = card_handlers(ui, card->target);
  handlers.changes.push_back(ui.on(card->target, dori_ui::event::kSceneChanged,
                                   [ticker](Ui& u, NodeId) { restart_card_animation(u, *ticker); }));
  handlers.inputs.push_back(ui.add_event_handler(
      card->target, dori_ui::event::EventType::Pressed,
      [ticker](Ui& u, dori_ui::event::InputEvent&) { stop_card_animation(u, *ticker); }));
}

void start_card_frames(Ui& ui, const std::shared_ptr<AnimatedCard>& card) {
  if (card->requested || !card->frames) return;
  card->requested = true;
  (*card->frames)(ui, [card = std::shared_ptr<const AnimatedCard>(card)](Ui& u, FrameList frames) {
    animate(u, card, std::move(frames));
  });
}

}  // namespace

void animate_when_shown(Ui& ui, std::shared_ptr<AnimatedCard> card) {
  drop_card_handlers(ui, card->target);
  card_handlers(ui, card->target)
      .changes.push_back(ui.on(card->target, dori_ui::event::kSceneChanged,
                               [card](Ui& u, NodeId) { start_card_frames(u, card); }));
  if (ui.window_of(card->target)) start_card_frames(ui, card);
}

std::optional<Image> cached_card_picture(const std::string& key, const FrameList& frames, double width,
                                         double height) {
  if (!frames || frames->empty()) return std::nullopt;
  const std::string memory = memory_key(key, width, height);
  if (const Image* hit = cache().cards.find(memory)) return *hit;
  std::optional<Image> picture = render_frame(frames->front(), width, height);
  if (picture) cache().cards.insert(memory, *picture);
  return picture;
}

}  // namespace dori_launcher::screens::cosmetic_ui
