/*
 * Moves a scroll pane or a list view towards a target a little on each pulse, by hanging a custom
 * step on a timeline animation. glide_to stores the target in the node's shared Glide and starts
 * an animation only when none is registered. Each pulse then runs glide_frame, which reads the
 * present position, asks glide_step for the next one and writes it back. stop_glide ends the
 * motion and gives the animation slot back.
 */
#include "dori/ui/scroll/glide.hpp"

#include <chrono>
#include <functional>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/scroll/arithmetic.hpp"
#include "dori/ui/ui/ui.hpp"
#include "scroll/input.hpp"

namespace dori_ui::scroll {

std::shared_ptr<Glide> glide_state(const ui::Ui& ui, node::NodeId node) { return ui.data_of<Glide>(node); }

void set_list_offset(ui::Ui& ui, node::NodeId list, double offset) {
  node::Node* n = ui.node(list);
  auto* data = n ? n->kind.get<node::ListViewData>() : nullptr;
  if (!data || data->scroll_offset == offset) return;
  data->scroll_offset = offset;
  ui.request_layout(list);
}

namespace {

// The glide's record runs one cycle of an hour, so that the frame step is
// called exactly once per pulse.
constexpr double kGlideCycleMs = 3'600'000.0;

// Frees the glide's animation slot while it still holds the glide's record.
void unregister_glide(ui::Ui& ui, Glide& glide) {
  // Clearing the flag first makes a second call do nothing. The slot number alone does not prove
  // ownership, since another animation may hold that slot by now, so the slot is freed only if its
  // run counter is the very object that glide_to noted.
  if (!glide.registered) return;
  glide.registered = false;
  const std::shared_ptr<std::uint32_t> record = glide.record.lock();
  glide.record.reset();
  const anim::Animation* rec = ui.animation(glide.slot);
  if (rec && record && rec->run_counter == record) ui.remove_animation(glide.slot);
}

struct GlidePosition {
  Values current;
  Values scale;  // pixels per unit of value
};

std::optional<GlidePosition> glide_position(const ui::Ui& ui, node::NodeId id) {
  const node::Node* n = ui.node(id);
  if (const auto* pane = n ? n->kind.get<node::ScrollPaneData>() : nullptr) {
    return GlidePosition{{pane->h_value, pane->v_value},
                    {pixel_scale(pane->content_width, pane->viewport_width, pane->h_min, pane->h_max),
                     pixel_scale(pane->content_height, pane->viewport_height, pane->v_min, pane->v_max)}};
  }
  if (const auto* list = n ? n->kind.get<node::ListViewData>() : nullptr) {
    // A list moves only vertically and its offset is already in pixels, hence the scale of 0
    // across and 1 down.
    return GlidePosition{{0, list->scroll_offset}, {0, 1}};
  }
  return std::nullopt;
}

void glide_frame(ui::Ui& ui, node::NodeId id, Glide& glide) {
  // With the node gone, the slot is freed straight from the captured record, without looking the
  // node up again.
  if (!ui.live(id)) {
    unregister_glide(ui, glide);
    return;
  }
  const dori::clock::SteadyTime now = dori::clock::steady_now();
  // The first frame has no predecessor and counts as 16 ms. stop_glide clears previous_frame, so a
  // later glide does not take the idle time in between for one huge step.
  const double dt =
      glide.previous_frame ? std::chrono::duration<double, std::milli>(now - *glide.previous_frame).count() : 16.0;
  glide.previous_frame = now;
  const std::optional<GlidePosition> at = glide_position(ui, id);
  if (!glide.active || !at) {
    ui.stop_glide(id);
    return;
  }
  const GlideStep step = glide_step(at->current, {glide.target_h, glide.target_v}, at->scale, dt);
  if (ui.node(id)->kind.get<node::ScrollPaneData>()) {
    ui.apply_hvalue(id, step.values.h);
    ui.apply_vvalue(id, step.values.v);
  } else {
    set_list_offset(ui, id, step.values.v);
  }
  if (step.finished) ui.stop_glide(id);
}

}  // namespace

}  // namespace dori_ui::scroll

namespace dori_ui::ui {

void Ui::glide_to(NodeId id, double target_h, double target_v) {
  const node::Node* n = node(id);
  if (!n || !(n->kind.get<node::ScrollPaneData>() || n->kind.get<node::ListViewData>())) return;
  std::shared_ptr<scroll::Glide> glide = data_of<scroll::Glide>(id);
  if (!glide) {
    glide = std::make_shared<scroll::Glide>();
    set_data(id, glide);
  }
  glide->target_h = target_h;
  glide->target_v = target_v;
  glide->active = true;
  if (glide->registered) return;  // re-targeted: the motion goes on from where it is
  auto step = std::make_shared<const std::function<void(Ui&, double)>>([id, glide](Ui& ui, double) {
    // stop_glide may remove the animation during the step, and with it this lambda and its
    // captures; the local copy keeps the Glide alive until glide_frame returns.
    const std::shared_ptr<scroll::Glide> keep = glide;
    scroll::glide_frame(ui, id, *keep);
  });
  // The animated value plays no part: the step ignores its number and measures the time itself.
  auto read = std::make_shared<const std::function<double(Ui&)>>([](Ui&) { return 0.0; });
  const std::size_t slot = add_animation(
      anim::AnimationKind::Timeline, {},
      {{scroll::kGlideCycleMs, {{1.0, anim::Interpolator::linear(), anim::Target::custom(step, read)}}, nullptr}},
      scroll::kGlideCycleMs);
  anim::Animation* rec = animation(slot);
  rec->set_cycle_count(-1);
  glide->registered = true;
  glide->slot = slot;
  glide->record = rec->run_counter;
  play(slot);
}

void Ui::stop_glide(NodeId id) {
  const std::shared_ptr<scroll::Glide> glide = data_of<scroll::Glide>(id);
  if (!glide) return;
  glide->active = false;
  glide->previous_frame.reset();
  scroll::unregister_glide(*this, *glide);
}

}  // namespace dori_ui::ui
