#pragma once
// The small moving picture of an emote wherever one is offered (the emote
// wheel's slots, store tiles, the locker): a Canvas node repainted by a
// paced frame callback at most every 33 ms while it is on screen, showing
// the blocky figure in the emote's pose and the glyphs its events throw
// off. A still figure holds one pose and moves only while pointed at. The
// animation is loaded once per process and shared by every figure.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/clock.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/ui/emote_figure/model.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::emote_figure {

using dori_core::data::emotes::Emote;

// The figure's emote once loaded; filled on the emote worker.
struct EmoteCell {
  std::mutex mutex;
  std::shared_ptr<const Emote> emote;
};
using EmoteSlot = std::shared_ptr<EmoteCell>;

// The loader's waiter for a figure: puts the emote into the slot.
void fill_slot(const EmoteSlot& slot, std::shared_ptr<const Emote> emote);

struct Particle {
  std::string glyph;
  Color color;
  double start_x = 0, start_y = 0;  // points, in the figure
  double drift_x = 0, drift_y = 0;  // points per second
  double birth = 0, life = 0;       // seconds of figure time
};

inline constexpr std::size_t kMaxParticles = 40;
// Events fire for at most this many passed cycles at once: more would all
// be gone again under the particle cap.
inline constexpr double kMaxMissedCycles = 64;

// How many glyphs an event throws: one below a count of 3, else a third
// of it, at most 6.
std::uint32_t glyph_count(const dori_core::data::emotes::FxEvent& event);
// The events due in (previous, t] seconds of an emote that repeats every
// `cycle` seconds (previous -1 before the first frame): each passed
// cycle's in list order, of the last `kMaxMissedCycles` cycles at most.
std::vector<const dori_core::data::emotes::FxEvent*> due_events(const Emote& emote, double cycle, double previous,
                                                                double t);

// Seconds of one play of the emote, and of one cycle (a non-looping emote
// stands still for 0.9 s after each play).
double play_length(const Emote& emote);
double cycle_length(const Emote& emote);
// The figure time a still figure shows.
double still_time(const Emote* emote);
// The turn about the vertical axis at figure time t, in degrees.
double yaw_at(double t);
// The start angle of the loading spinner's arc at figure time t (degrees,
// -360 to 0: one turn a second).
double spinner_angle(double t);

// What a figure keeps between paints.
struct FigureState {
  dori_canvas::context::Context context;
  std::optional<double> previous;   // the figure time of the last paint with an emote
  std::vector<Particle> particles;  // oldest first
  std::vector<Face> faces;          // reused

  // Fires the events that fall in (previous, t] of every cycle since the
  // last paint (the last `kMaxMissedCycles` of them), then keeps the
  // newest `kMaxParticles`.
  void fire_events(const Emote& emote, const Pose& pose, const Layout& layout, double t);
};

// Everything one paint and the frame callback use; kept on the node.
struct Figure {
  node::NodeId node;
  double width = 0, height = 0;
  Color body;
  FigureState state;
  EmoteSlot slot;
  double scale = 0;  // the window scale of the last paint
  bool has_emote = false;
  dori::clock::SteadyTime start;
  bool still = false;
  std::shared_ptr<double> pacing;  // the paced loop's interval (ms)
  std::uint64_t last_paint = 0;    // the frame time of the last moving paint (ns)
  bool was_hovered = false;
  std::uint64_t paints = 0;
};

// The figure of the catalogue entry, `width` x `height` points; the emote
// is requested from the data folder's cosmetics files unless parsed.
node::NodeId create_with(ui::Ui& ui, const std::filesystem::path& data_dir,
                         const dori_core::data::emotes::EmoteOffer& entry, bool still, double width, double height);
// The figure a node shows; none for other nodes.
std::shared_ptr<Figure> figure_of(const ui::Ui& ui, node::NodeId node);
// Paints one frame; with `still` the pose holds.
void paint(Figure& figure, ui::Ui& ui, bool still);
// The paced frame step at `now` (ns of the paced loop's clock).
void tick(Figure& figure, ui::Ui& ui, std::uint64_t now);

}  // namespace dori_ui::emote_figure
