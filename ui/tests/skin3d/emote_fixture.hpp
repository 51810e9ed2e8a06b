#pragma once
// Emotes made in code and an emote viewer shown in a window of its own on
// the fixed clock, the test acting as the page that owns its slot.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/ui/emote_figure/model.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "skin3d/viewer_fixture.hpp"

namespace dori_ui::testing {

// An emote of `frames` rest-pose frames whose arms rise evenly to `lift`
// radians in the last one, with a one-glyph event at each time.
inline std::shared_ptr<dori_core::data::emotes::Emote> emote_of(std::uint32_t frames, double fps, bool loop,
                                                                const std::vector<double>& events, float lift = 0) {
  auto e = std::make_shared<dori_core::data::emotes::Emote>();
  e->frame_count = frames;
  e->fps = fps;
  e->loop = loop;
  const dori_core::data::emotes::Pose rest = emote_figure::rest_pose();
  for (std::uint32_t f = 0; f < frames; ++f) {
    dori_core::data::emotes::Pose pose = rest;
    const float share = frames > 1 ? static_cast<float>(f) / static_cast<float>(frames - 1) : 0;
    pose[2 * 6 + 5] = lift * share;
    pose[3 * 6 + 5] = -lift * share;
    e->frames.insert(e->frames.end(), pose.begin(), pose.end());
  }
  for (double t : events) {
    dori_core::data::emotes::FxEvent event;
    event.t = t;
    event.count = 1;
    event.shape = "note";
    event.color = "#ffd34d";
    e->events.push_back(event);
  }
  return e;
}

// Arms rising, a pink heart and a blue snowflake over the head, both
// thrown at 0.1 s.
inline std::shared_ptr<dori_core::data::emotes::Emote> golden_emote() {
  auto e = emote_of(11, 10, true, {}, 1.2f);
  dori_core::data::emotes::FxEvent heart;
  heart.t = 0.1;
  heart.at = "above";
  heart.shape = "heart";
  heart.color = "#ff5fa2";
  heart.count = 1;
  heart.radius = 0.2;
  dori_core::data::emotes::FxEvent flake = heart;
  flake.at = "head";
  flake.radius = 0.4;
  flake.shape = "snowflake";
  flake.color = "#6fd3ff";
  e->events = {heart, flake};
  return e;
}

struct WithSlot {
  emote_figure::EmoteSlot slot = std::make_shared<emote_figure::EmoteCell>();
  int placed = 0;
};

// The viewer of the slot's emote in the pane, which is its target.
struct EmoteStage : WithSlot, ShownViewer {
  std::uint64_t since_first = 0;  // ns of pulses after the first
  bool pulsed = false;

  explicit EmoteStage(std::shared_ptr<const dori_core::data::emotes::Emote> emote, bool slim = false,
                      std::optional<std::string> skin = test_skin_png())
      : ShownViewer([&](ui::Ui& ui, node::NodeId target) {
          emote_figure::fill_slot(slot, std::move(emote));
          auto build = skin3d::emote::create_emote_viewer(target, slot, [this](ui::Ui& u, node::NodeId at, node::NodeId v) {
            ++placed;
            u.replace_children(at, {v});
          });
          std::optional<std::span<const std::uint8_t>> bytes;
          if (skin) bytes = bytes_of(*skin);
          return build(ui, bytes, slim);
        }) {
    t.ui.layout();  // the placement came after the fixture's layout
  }

  skin3d::emote::EmoteViewerState& emote_state() { return state<skin3d::emote::EmoteViewerState>(); }
  void pulse(std::chrono::nanoseconds step) {
    if (pulsed) since_first += static_cast<std::uint64_t>(step.count());
    pulsed = true;
    ShownViewer::pulse(step);
  }
  // The glyphs born on the latest frame.
  std::size_t born_now() {
    const skin3d::emote::EmoteViewerState& s = emote_state();
    const std::uint64_t now = s.start + since_first;
    return static_cast<std::size_t>(std::ranges::count_if(s.particles, [now](const auto& p) { return p.birth == now; }));
  }
};

}  // namespace dori_ui::testing
