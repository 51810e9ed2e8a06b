#pragma once
// The small moving picture of an emote wherever one is offered (the emote
// wheel's slots, store tiles, the locker): a Canvas node repainted by a
// paced frame callback at most every 33 ms while it is on screen, showing
// the blocky figure in the emote's pose and the glyphs its events throw
// off. A still figure holds one pose and moves only while pointed at. The
// animation is loaded once per process and shared by every figure.
//
// Inside the window's event loop the UI thread only poses the figure; the
// 3-D render worker draws the picture, one at a time per figure, and a
// figure is first drawn when it first comes on screen. Before the loop
// runs, and where frames are rastered in place, the picture is drawn at
// once, a new figure's first one as it is made.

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

// The loader's waiter for a figure: puts the emote into the slot, its
// glyphs' fonts asked ahead (look_up_glyph_fonts).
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
  std::optional<double> previous{};   // the figure time of the last paint with an emote
  std::vector<Particle> particles{};  // oldest first
  std::vector<Face> faces{};          // reused

  // Fires the events that fall in (previous, t] of every cycle since the
  // last paint (the last `kMaxMissedCycles` of them), then keeps the
  // newest `kMaxParticles`.
  void fire_events(const Emote& emote, const Pose& pose, const Layout& layout, double t);
};

// What one paint draws, worked out on the UI thread: the faces in drawing
// order, the glyphs where they stand with their alpha, and the loading
// spinner's start angle while the emote has not come.
struct FigureFrame {
  struct Glyph {
    std::string text;
    Color color;
    double alpha = 1, x = 0, y = 0;
  };
  double width = 0, height = 0, scale = 1;  // points, and pixels per point
  std::vector<Face> faces;
  std::vector<Glyph> glyphs;
  double glyph_size = 9;
  std::optional<double> spinner;  // degrees
  double spinner_x = 0, spinner_y = 0;
};

// Draws the frame onto the context's surface (already of the frame's
// pixel size) and takes its picture; any thread.
dori_canvas::gfx::Image draw_frame(dori_canvas::context::Context& ctx, const FigureFrame& frame);
// The figure pictures drawn on this thread so far.
std::uint64_t pictures_drawn_here();

// Everything one paint and the frame callback use; kept on the node.
struct Figure {
  node::NodeId node{};
  double width = 0, height = 0;
  Color body{};
  FigureState state;
  EmoteSlot slot{};
  double scale = 0;  // the window scale of the last paint
  bool has_emote = false;
  dori::clock::SteadyTime start{};
  bool still = false;
  std::shared_ptr<double> pacing{};  // the paced loop's interval (ms)
  std::uint64_t last_paint = 0;     // the frame time of the last moving paint (ns)
  bool was_hovered = false;
  std::uint64_t paints = 0;
  bool on_worker = false;  // pictures drawn by the render worker
  bool in_flight = false;  // one is being drawn there; the context is with it
  std::optional<bool> again{};  // a paint asked for meanwhile: its still flag
};

// The figure of the catalogue entry, `width` x `height` points; the emote
// is requested from the data folder's cosmetics files unless parsed.
node::NodeId create_with(ui::Ui& ui, const std::filesystem::path& data_dir,
                         const dori_core::data::emotes::EmoteOffer& entry, bool still, double width, double height);
// The figure a node shows; none for other nodes.
std::shared_ptr<Figure> figure_of(const ui::Ui& ui, node::NodeId node);
// Paints one frame; with `still` the pose holds. A figure whose picture is
// being drawn on the worker paints once more when it comes.
void paint(Figure& figure, ui::Ui& ui, bool still);
// The paced frame step at `now` (ns of the paced loop's clock).
void tick(Figure& figure, ui::Ui& ui, std::uint64_t now);

}  // namespace dori_ui::emote_figure
