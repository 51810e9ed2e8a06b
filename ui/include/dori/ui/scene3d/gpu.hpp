#pragma once
// The OpenGL path of the 3-D renderer: a frame is drawn into a multisampled
// framebuffer that is resolved and read back into a picture, delivered as a
// CPU picture would be. The render worker draws the frames it prepared with
// a context of its own, which the UI thread made next to the window's and
// handed over; the UI thread only shows the pictures. Where no such context
// could be made, the prepared frames are queued as they come back and drawn
// during the window's next paint, on the UI thread with the window's context
// current. Any failure sends this and every later frame of the run to the
// CPU with a one-line reason on standard error. The renderer's state is per
// thread: the UI thread's for the window's context, the worker's for its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <thread>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::scene3d::gpu {

enum class State : std::uint8_t {
  NotLoaded,  // no entry points: frames go to the CPU
  Loaded,     // the entry points are known; the first job builds the program
  Ready,      // program, buffers and caches exist
  Off,        // failed for the rest of the run: frames go to the CPU
};

// Finds an OpenGL entry point by name; null when there is none.
using Lookup = void* (*)(const char* name);

// Called each time a new OpenGL context is current for a window: unless
// the GPU path would not help (DORI_3D_CPU, the safe graphics mode of
// `dori.no3d`, a software rasteriser without DORI_3D_GL_SOFTWARE=1), looks
// the entry points up and the state becomes Loaded, dropping an earlier
// renderer without GL calls. A missing name turns the path Off. Without a
// lookup, SDL's is used.
void load_entry_points(Lookup lookup = nullptr);
// The context is gone (the window run ended): back to NotLoaded, every
// cache dropped without GL calls, the job list emptied.
void forget_context();
State state();
// Loaded or Ready: frames are prepared for this path and queued here.
bool takes_jobs();

// Queues the frame for the canvas, replacing an earlier job of the canvas:
// one prepared on the processor, or a detached source whose meshes are
// uploaded once and posed by OpenGL, as the render worker draws them.
void queue_job(node::NodeId canvas, PreparedFrame frame);
void queue_job(node::NodeId canvas, FrameSource source);
std::size_t queued_jobs();

// Draws every queued job with the context current (before the window's
// nodes are painted) and leaves the GL state the presenter expects. With no
// job, frees the caches once 3 s have passed since the last GPU frame.
void draw_subscene(ui::Ui& ui);
// Frees every GPU cache; the context must be current.
void release_caches();
// What the caches hold, for tests and figures.
struct Held {
  std::size_t canvas_buffers = 0;  // resolve renderbuffers, one per canvas
  std::size_t framebuffers = 0;    // multisampled sets, one per sample count
  std::size_t textures = 0;
  std::size_t vertex_floats = 0;  // capacity of the vertex scratch
  std::size_t mesh_buffers = 0;   // meshes uploaded for the posed program
  std::size_t uploaded_vertex_bytes = 0;  // vertices and indices the last frame uploaded
  // The floats each corner of the last posed frame handed on to the
  // fragment stage: its texture coordinate, a vector towards each light, and
  // the eye vector where a material has a highlight.
  std::size_t corner_floats = 0;
  std::size_t programs_built = 0;  // since the context was loaded
  std::thread::id drawn_on{};      // the thread of the last frame drawn
};
Held held();
// The largest framebuffer set's size, (0, 0) without one.
std::pair<std::uint64_t, std::uint64_t> framebuffer_size();

// A context for the render worker: made and destroyed on the UI thread,
// current on the worker only while it draws.
class WorkerContext {
 public:
  virtual ~WorkerContext() = default;
  // On the worker: the context becomes current on this thread / none is.
  virtual bool make_current() = 0;
  virtual void release() = 0;
};

// Where a frame sent now is drawn: the worker's context, the window's
// (during the next paint) or the CPU.
enum class Path : std::uint8_t { Worker, Window, Cpu };

// UI thread: hands the worker the context it draws the frames with; null
// takes the worker's context back and destroys it. Waits while the worker
// has the context current, which is only while it draws the frames it was
// sent together, so a run's window hands one over when it opens and takes
// it back when it ends.
void hand_to_worker(std::unique_ptr<WorkerContext> context);
// UI thread: the worker's context when it was handed one and its path did
// not go off (then the CPU), else the window's when it takes jobs.
Path frame_path();
// A frame's picture drawn with OpenGL: every pixel outside `drawn` is
// `fill` (premultiplied ARGB), so a canvas showing the frame before only
// repaints the two frames' drawn boxes.
struct Drawn {
  image::Image picture;
  std::uint32_t fill = 0;
  PixelBox drawn;
};
// Render worker: the source's frame drawn with the handed context, each
// mesh uploaded once (again when it changes) and posed by OpenGL with its
// item's matrices; none when there is none or the path went off, and the
// caller prepares and rasters the frame.
std::optional<Drawn> draw_on_worker(node::NodeId canvas, const FrameSource& source);
// Render worker, its queue empty: the context is no longer current there,
// and the caches go when a purge was asked for.
void worker_idle();
// Render worker, 3 s without a job: every cache of its context goes.
void release_worker_caches();
// Any thread: the worker's caches go at its next idle moment.
void purge_worker_caches();
// What the worker's caches held after its last frame.
Held worker_held();

// True when DORI_3D_CPU is present with any value but "0"; read once.
bool cpu_forced();
bool cpu_forced_by(const char* value);
// Why a GL_VERSION text cannot run the shader ("no GL version", "GL {}: 3.0
// needed"); none when it can.
std::optional<std::string> version_failure(const char* version);
bool es_context(const char* version);
// An error or status code as the messages write it: 1282 is "0x502".
std::string hex_code(unsigned code);
// A light's range as the shader takes it: at most the largest 32-bit float,
// which also stands for an infinite or not-a-number range.
float shader_range(double range);
// Samples for a frame asking for `asked` on a context allowing `most`.
int sample_count(std::uint64_t asked, int most);

// Tests: the fragment stage fails to compile from now on (or not).
void break_shader_for_tests(bool broken);
// Tests: posed frames are drawn with the program of every light and
// highlight, whatever they shade with (or not).
void shade_everything_for_tests(bool every);
// Tests: reads DORI_3D_CPU again and forgets the reasons already written.
void reset_for_tests();

}  // namespace dori_ui::scene3d::gpu
