#pragma once
// A decorative night landscape drawn with plain shape nodes in a stage
// pane: sky, stars, moon, clouds, three scrolling ridgelines, mist and a
// stepped ground, tinted by two colours. The owner may build the scene
// itself; the view rebuilds it when its size changes and runs its endless
// animations only while it is on screen in an active window.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "dori/ui/color.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::ridgeline_view {

struct SceneOut {
  std::vector<std::size_t> animations;  // added and not played
  node::NodeId root;                    // appended to the stage
  double anchor_x = 0;                  // fraction of the width where the anchor stands
  double anchor_y = 0;                  // scene y of the anchor's feet
};

using SceneBuilder = std::shared_ptr<const std::function<SceneOut(ui::Ui&, double, double)>>;

struct ViewState {
  std::optional<std::size_t> rebuild_timer;  // the debounce pause
  std::vector<std::size_t> scene_animations;
  node::NodeId view;
  node::NodeId stage;
  color::Color glow;   // colour A
  color::Color night;  // colour B
  double built_width = 0;  // 0: no scene yet, or a rebuild is due
  double built_height = 0;
  SceneBuilder scene_builder;
  std::optional<node::NodeId> anchor;
  bool gate_open = false;
  bool builder_set = false;
  bool rebuild_queued = false;  // a first-build task is posted and has not run
  std::uint64_t ui_serial = 0;  // the UI the view was made in
  bool released = false;        // its node went and it gave its animations back
};

class View : public node::Custom {
 public:
  explicit View(std::shared_ptr<ViewState> state) : state_(std::move(state)) {}

  // The view node, its stage and its debounce timer.
  static node::NodeId create(ui::Ui& ui, const color::Color& glow, const color::Color& night);
  // The state of a view node; null for any other node.
  static std::shared_ptr<ViewState> state_of(const ui::Ui& ui, node::NodeId view);
  // Replaces the default scene; the first builder forces a rebuild.
  static void set_scene_builder(const std::shared_ptr<ViewState>& state, ui::Ui& ui, SceneBuilder builder);
  // Lets the scene's animations run exactly while the view is in an
  // unminimised window and the render gate is open.
  static void update_gate(const std::shared_ptr<ViewState>& state, ui::Ui& ui);

  std::type_index type_identity() const override { return typeid(View); }
  bool draws_with_time() const override { return false; }  // nothing of its own
  void layout_children(ui::Ui& ui, node::NodeId node) override;

 private:
  std::shared_ptr<ViewState> state_;
};

// Builds the scene for the view's current size.
void rebuild(const std::shared_ptr<ViewState>& state, ui::Ui& ui);
// The default scene on the stage; its endless animations go to the list.
void build(const ViewState& state, ui::Ui& ui, std::vector<std::size_t>& animations, double width, double height);
// A flat stretch of a ridge: from and to as fractions of the width.
struct Plateau {
  double start = 0;
  double end = 0;
  double y = 0;
};

// A staircase outline of flat steps, `copies` times across, filled.
node::NodeId ridge(ui::Ui& ui, std::uint64_t seed, int copies, std::optional<Plateau> plateau,
                   const color::Color& colour, double width, double height, double base, double amplitude,
                   double step);
// The film-grain tile, made once per thread.
const image::Image& grain_tile();

}  // namespace dori_ui::ridgeline_view
