#pragma once
// The render worker "dori-3d": one thread for the process that prepares
// the frames of every viewport in the order they were sent, rasters the
// CPU's or draws the GPU's with its own OpenGL context and posts each
// picture back to the UI thread; without a context of its own it posts the
// GPU's prepared frame back for the window's next paint to draw. The UI
// thread only takes each frame's detached source from its scene. Flat animated
// pictures (the emote figures) are drawn there too, in the same turn.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/gpu.hpp"

namespace dori_ui::scene3d::view {

class SubScene;

struct RenderJob {
  app::Wake wake;  // the UI mailbox and its waker
  FrameSource source;  // detached
  node::NodeId host;
  node::NodeId canvas;
  // Where the prepared frame is drawn: on the worker (rastered or with its
  // context), or by the window's context during the next paint.
  gpu::Path path = gpu::Path::Cpu;
};

// Whether frames are rastered on the UI thread: DORI_UI_HEADLESS present
// (also empty) and DORI_3D_ASYNC absent. Read once per run.
bool render_in_place();
void reset_render_in_place_for_tests();

// Hands the job to the worker, starting it with the first job; false, with
// the job left as it was, when the worker could not be started.
bool send_render_job(RenderJob&& job);
// From now on the worker takes no job, as when it could not be started.
void refuse_render_jobs_for_tests();
// UI thread, while the window loop runs: a frame the worker draws (with
// its OpenGL context or its raster) waits until the loop has presented its
// windows, so that neither the present nor the rest of the turn waits
// behind the frame's drawing: where both contexts draw in turn (Mesa's
// llvmpipe rasterises them one after the other), or where the raster's
// threads take the cores the turn runs on. Off sends the frames held.
void hold_worker_frames(bool on);
// Sends the held frames in the order they came; how many.
std::size_t send_held_frames();

// A flat picture's drawing for the UI thread, done by the worker in turn
// with the frames: `draw` runs there, then `done` is posted to the UI
// thread. The job holds whatever the drawing needs and makes.
struct DrawingJob {
  app::Wake wake;
  std::function<void()> draw;
  std::function<void(ui::Ui&)> done;
};

// Hands the drawing to the worker as send_render_job does; false, with the
// job left as it was, when the worker could not be started.
bool send_drawing_job(DrawingJob&& job);
// Whether this thread's flat animated pictures (emote figures, auras, effect
// cards) are drawn by the worker: inside the window's event loop, unless
// frames are rastered in place.
bool flat_pictures_on_worker();

// What the worker lets go of while no job comes: the band samples and
// depths its raster kept (about 1.2 MB for Home's figure) once
// `kSamplesIdle` has passed since the last frame it drew, and everything it
// keeps (the band threads, the pictures handed back for the next frames,
// its OpenGL caches) at the end of each wait of `kIdle` without a job. A
// turning figure's frames come every 40 ms and keep the samples; a figure
// that drew one frame and stands still lets them go at once instead of
// holding them for seconds.
inline constexpr std::chrono::milliseconds kSamplesIdle{100};
inline constexpr std::chrono::seconds kIdle{3};
class WorkerIdle {
 public:
  struct Release {
    bool samples = false;
    bool all = false;
    friend bool operator==(const Release&, const Release&) = default;
  };
  // The worker drew a frame.
  void drew(dori::clock::SteadyTime now) { samples_due_ = now + kSamplesIdle; }
  // The worker starts to wait for a job: until when at the latest.
  dori::clock::SteadyTime wait_until(dori::clock::SteadyTime now) {
    all_due_ = now + kIdle;
    return samples_due_ ? std::min(*samples_due_, all_due_) : all_due_;
  }
  // The wait ended at `now` without a job: what goes.
  Release take(dori::clock::SteadyTime now) {
    Release out{samples_due_ && now >= *samples_due_, now >= all_due_};
    if (out.samples || out.all) samples_due_.reset();
    return out;
  }

 private:
  std::optional<dori::clock::SteadyTime> samples_due_;
  dori::clock::SteadyTime all_due_{};
};

// A frame's picture, with its fill and the box outside which every pixel
// is the fill; none for a picture drawn otherwise (with OpenGL).
struct Rastered {
  std::optional<image::Image> picture;
  std::uint32_t fill = 0;
  std::optional<PixelBox> drawn;
  // The same box for each band of kDrawnBandRows rows, from the top; none
  // where only the box is known.
  std::vector<PixelBox> bands;
};

// The rows of a band of a picture's drawn bands.
inline constexpr std::uint64_t kDrawnBandRows = 32;

// Rasters the frame and makes its picture.
Rastered raster_picture(PreparedFrame frame);
// Prepares and rasters the source's frame and makes its picture, writing
// the trace line of the time both took on the worker.
Rastered render_picture(const FrameSource& source, bool on_worker);
// Shows the picture in the viewer's canvas. Where the last picture shown
// there had the same size and fill, only the union of both drawn boxes is
// repainted (band by band where both pictures have their bands): outside it
// the two are the same fill.
void show_rastered(ui::Ui& ui, SubScene& sub, Rastered rastered);

}  // namespace dori_ui::scene3d::view
