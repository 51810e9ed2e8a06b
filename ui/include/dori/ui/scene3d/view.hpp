#pragma once
// A 3-D viewport in the node tree: a StackPane host that takes part in
// layout and the Canvas inside it that shows the rendered frames; the
// frame requests that collapse into one frame a pulse; and the paced loop
// of animated viewers, which runs only while their node is on screen.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/scene3d/cpu.hpp"
#include "dori/ui/scene3d/frame.hpp"
#include "dori/ui/scene3d/scene.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::scene3d::view {

// What a SubScene keeps behind its borrow marker.
struct SubSceneState {
  Scene3D scene;
  std::optional<dori::clock::SteadyTime> last_render_start;  // the last frame's start
  // Milliseconds between paced frames; a viewer's paced loop may share it.
  std::shared_ptr<double> interval = std::make_shared<double>(16.0);
  std::array<double, 4> fill{};  // background: red, green, blue, alpha
  SceneNodeId root = 0;          // the top node drawn
  SceneNodeId camera = 0;        // the camera the frames are seen through
  bool pending = false;          // a frame is asked for and not started
  bool in_flight = false;        // a frame is being rendered off the UI thread
  bool again = false;            // asked for again while one was in flight
  // Asked for since the last frame started by something else than a paced
  // loop (input, a change of the scene): drawn at once, whatever the pace.
  bool direct = false;
  // Asked for while the host did not show (off screen, hidden, covered):
  // drawn once it shows.
  bool unseen = false;
  // What the last frame was made from: a frame asked for that would come
  // out the same is not drawn.
  std::optional<FrameSource> last_source;
  std::uint64_t frames = 0;  // frames drawn or sent to be drawn
  // The picture the canvas shows, as of the canvas's version after it was
  // put there: its size, its fill and the box outside which it is all fill.
  struct Shown {
    std::uint64_t version = 0;
    double width = 0, height = 0;
    std::uint32_t fill = 0;
    PixelBox drawn;
    std::vector<PixelBox> bands;  // as Rastered's
  };
  std::optional<Shown> shown;
};

// Milliseconds between the frames of an idle animation (breathing, a slow
// turn) where frames are drawn on the processor: 30 a second. With OpenGL,
// and for a drag or an emote, frames come at the display's rate.
inline constexpr double kProcessorIdleInterval = 33;
// Whether this thread's frames are drawn on the processor: rendered in
// place, or the OpenGL path takes none.
bool frames_on_processor();

struct ViewerState;

// A node's size: a Canvas's picture size, else its layout size; 0 x 0 for
// a node that is gone.
std::pair<double, double> host_size(const ui::Ui& ui, node::NodeId id);

class SubScene {
 public:
  // Exclusive access to the state while it lives; taking it twice, or
  // asking for a frame meanwhile, throws.
  class Borrow {
   public:
    explicit Borrow(SubScene& sub);
    ~Borrow();
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    SubSceneState* operator->() const { return &sub_.state_; }
    SubSceneState& operator*() const { return sub_.state_; }

   private:
    SubScene& sub_;
  };

  SubScene(node::NodeId host_node, node::NodeId canvas_node, SubSceneState state)
      : host(host_node), canvas(canvas_node), state_(std::move(state)) {}

  // Makes the host and its canvas; the canvas follows the host's size, and
  // any size or attachment change of the host asks for a new frame. The
  // host keeps the SubScene as its typed data. The first frame is asked
  // for at once.
  static std::shared_ptr<SubScene> create(ui::Ui& ui, Scene3D scene, SceneNodeId root, SceneNodeId camera);

  // Asks for one new frame, however often it is called before that frame:
  // inside the event loop the next pulse renders it, before the loop exists
  // a posted task does.
  static void invalidate(const std::shared_ptr<SubScene>& sub, ui::Ui& ui);
  // Renders the frame asked for.
  void render_now(ui::Ui& ui);

  Borrow borrow() { return Borrow(*this); }

  // The handle of a turntable viewer: the yaw starts at the angle, the
  // zoom and the last pointer x at 0. Changes nothing in the scene.
  static ViewerState set_camera(std::shared_ptr<SubScene> sub, SceneNodeId model_root, SceneNodeId turntable,
                                SceneNodeId camera, TransformId turn, double start_angle);

  const node::NodeId host;
  const node::NodeId canvas;

 private:
  SubSceneState state_;
  bool borrowed_ = false;
};

// What a turntable viewer's input handlers share, and the handle a player
// viewer keeps on its node.
struct ViewerState {
  std::shared_ptr<SubScene> sub_scene;
  std::shared_ptr<double> yaw;     // degrees
  std::shared_ptr<double> zoom;    // a viewer's own zoom step, 0 at the start
  std::shared_ptr<double> last_x;  // the pointer's x at the last drag step
  // A camera distance the viewer keeps at least; an aura around the figure
  // raises it to keep its highest point in view.
  std::shared_ptr<double> framing = std::make_shared<double>(0.0);
  SceneNodeId model_root = 0;
  SceneNodeId turntable = 0;
  SceneNodeId camera = 0;
  TransformId turn = 0;  // the turntable's rotation entry
};

// The player-viewer handle kept on the node as its typed data; none when the
// node is gone (or the id is of another generation) or holds none.
template <class Handle = ViewerState, class U = ui::Ui>
std::shared_ptr<Handle> viewer_handle_of(const U& ui, node::NodeId node) {
  return ui.template data_of<Handle>(node);
}

// Renders every SubScene invalidated since the last call, each once a
// pass; frames asked for during a pass are rendered by the next, and what
// is asked for during the fourth waits for the next call. The frame pulse
// calls it after its layout pass, the event loop before a redraw. Returns
// how many frames were rendered.
std::size_t render_pending(ui::Ui& ui);
// The same with another way to render a SubScene than render_now.
using Render = std::function<void(SubScene&, ui::Ui&)>;
std::size_t render_pending_with(ui::Ui& ui, const Render& render);

// Switched on by the window run once its event loop exists: from then on
// invalidations wait for the next pulse. This thread's switch.
void set_defer_to_pulse(bool on);
bool defer_to_pulse();

// How many paced frames this thread has sent off to be drawn on the render
// worker (their pictures come back in a later turn).
std::uint64_t paced_frames_sent();

// While one lives, the frames this thread asks for are paced frames (the
// paced loop below holds one around its frame function).
class PacedFrame {
 public:
  PacedFrame();
  ~PacedFrame();
  PacedFrame(const PacedFrame&) = delete;
  PacedFrame& operator=(const PacedFrame&) = delete;
};

// Called with the Ui and the nanoseconds since the first frame pulse.
using FrameFunction = std::function<void(ui::Ui&, std::uint64_t)>;

// Runs the frame function on every frame pulse while the node is in a
// window and on screen, paced by the interval cell (none: the cell of the
// SubScene the node hosts, else 16 ms); the slot is freed with the node, in
// a window or not. On a SubScene's host the function runs on a grid of that
// pace, the pulses in between (its pictures coming back, input) passing it
// by, so that every loop of a viewer keeps the viewer's pace. The frames the
// function asks for are paced frames. Returns the slot's index.
std::size_t while_shown_paced(ui::Ui& ui, node::NodeId node, std::shared_ptr<const double> interval,
                              FrameFunction frame, const char* name = "dori_ui::scene3d::view::while_shown_paced");

}  // namespace dori_ui::scene3d::view
