// The wings viewer: a root node in someone's 3-D scene that shows the wing
// the owner asks for and moves it on every shown frame; and the store wing
// card's 3-D stage.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/wings.hpp"

namespace dori_ui::wings3d {

namespace {

using scene3d::view::SubScene;

// Builds the wing in place of what is shown, posed for its first picture.
void show(const SubSceneHandle& sub, Wings3D& wings, ui::Ui& ui, const dori_core::data::wings::Wing& record,
          const WingAssets& assets) {
  {
    // The borrow ends with this block, so the scene is given back before the invalidate. A zero
    // step poses the new wing without advancing it.
    const SubScene::Borrow state = sub->borrow();
    clear(state->scene, wings);
    build(state->scene, wings, record, assets);
    animate(wings, state->scene, 0.0f);
  }
  SubScene::invalidate(sub, ui);
}

// The end of a background load, on the UI thread: the wing is built when
// the viewer still lives and still waits for it.
struct LoadDone {
  // Both references are weak, so a load still running does not keep a closed viewer alive.
  std::weak_ptr<SubScene> sub;
  std::weak_ptr<WingsCell> wings;
  std::string wing_id;
  std::shared_ptr<const WingAssets> assets;

  void operator()(ui::Ui& ui) const {
    const SubSceneHandle shown_in = sub.lock();
    const WingsHandle cell = wings.lock();
    if (!shown_in || !cell) return;
    const WingsCell::Borrow w = cell->borrow();
    // Only the newest request counts: after A and then B, loading holds B, so A's late result
    // stops here and B's is shown when it arrives.
    if (!w->loading || *w->loading != wing_id) return;
    // Cleared before the assets are looked at, so a wing whose load came back empty can be asked
    // for again.
    w->loading.reset();
    if (!assets) return;  // no model: what is shown stays
    if (const auto record = dori_core::data::wings::find(w->data, wing_id)) show(shown_in, *w, ui, *record, *assets);
  }
};

// The caller already holds the borrow of cell and passes its contents as wings; borrowing cell
// again in here would throw.
void start_load(const SubSceneHandle& sub, const WingsHandle& cell, Wings3D& wings, ui::Ui& ui,
                std::string_view wing_id) {
  wings.loading = std::string(wing_id);
  // The job works on its own copy of the data and the id and leaves the viewer alone. What it
  // loads gets back through the posted LoadDone.
  const bool started = run_load([wake = ui.waker(), data = wings.data, done = LoadDone{sub, cell, std::string(wing_id), nullptr}]() mutable {
    // An exception ends as null assets and the message is still posted, so the viewer stops
    // waiting for this wing.
    try {
      done.assets = load_assets(data, done.wing_id);
    } catch (...) {
      dori::thread::report_caught("dori_ui::wings3d::set_look");
      done.assets = nullptr;
    }
    (void)wake.post(std::move(done));
  });
  // Without a job no LoadDone comes to clear the mark, and a mark left behind would make set_look
  // return early for this wing.
  if (!started) wings.loading.reset();
}

}  // namespace

std::pair<SubSceneHandle, WingsHandle> create(ui::Ui& ui, const dori_core::Env& data, SubSceneHandle sub,
                                              scene3d::SceneNodeId parent) {
  auto wings = std::make_shared<WingsCell>();
  {
    const WingsCell::Borrow w = wings->borrow();
    const SubScene::Borrow state = sub->borrow();
    w->root = state->scene.add_node(scene3d::Group{});
    state->scene.attach(parent, w->root);
    w->data = data;
  }
  SubScene::invalidate(sub, ui);
  // The step captures both shared handles, so sub and wings live as long as this callback is kept,
  // even if the caller drops the returned pair.
  scene3d::view::while_shown_paced(
      ui, sub->host, nullptr, [sub, wings](ui::Ui& u, std::uint64_t t) { frame(sub, *wings, u, t); },
      "dori_ui::wings3d::create");
  return {sub, wings};
}

void set_look(const SubSceneHandle& sub, const WingsHandle& wings, ui::Ui& ui, std::string_view wing_id) {
  const WingsCell::Borrow w = wings->borrow();
  const std::optional<dori_core::data::wings::Wing> record = dori_core::data::wings::find(w->data, wing_id);
  if (!record) {
    w->loading.reset();
    clear(sub->borrow()->scene, *w);
    SubScene::invalidate(sub, ui);
    return;
  }
  // Asking for the wing already on show also cancels a pending load: with A shown and B loading, a
  // return to A clears loading and B's result is then ignored.
  if (w->wing && w->wing->id == wing_id) {
    w->loading.reset();
    return;
  }
  if (const std::shared_ptr<const WingAssets> assets = cached_assets(w->data, wing_id)) {
    w->loading.reset();
    show(sub, *w, ui, *record, *assets);
    return;
  }
  if (w->loading && *w->loading == wing_id) return;
  // Nothing is cleared here: the previous wing stays up until LoadDone replaces it.
  start_load(sub, wings, *w, ui, wing_id);
}

void frame(const SubSceneHandle& sub, WingsCell& cell, ui::Ui& ui, std::uint64_t t) {
  const WingsCell::Borrow wings = cell.borrow();
  // The tick moves on even with nothing shown, so the first step after a wing appears covers one
  // frame and not the whole empty time.
  if (!wings->wing) {
    wings->last_tick = t;
    return;
  }
  float dt = 0;
  if (wings->last_tick) {
    // Ticks are nanoseconds: a gap of 16,000,000 gives 0.016 s, while a stall of 2 s is cut to 0.1
    // s.
    dt = std::clamp(static_cast<float>(static_cast<double>(t - *wings->last_tick) / 1e9), 0.0f, 0.1f);
  }
  wings->last_tick = t;
  animate(*wings, sub->borrow()->scene, dt);
  SubScene::invalidate(sub, ui);
}

WingsCell::Borrow::Borrow(WingsCell& cell) : cell_(cell) {
  // When this throws, the destructor does not run, so the flag stays set for the borrow that was
  // there first.
  if (cell_.borrowed_) throw std::logic_error("a wings viewer was taken while it was taken");
  cell_.borrowed_ = true;
}

WingsCell::Borrow::~Borrow() { cell_.borrowed_ = false; }

double stage_camera_z(double radius, double min_y, double max_y) {
  const double height = max_y - min_y;
  // The NaN test is needed because std::max returns its first argument when that is NaN. Radius 1
  // with y from 0 to 1.5 gives span 2 and a z of about -4.29.
  const double span = std::isnan(radius) ? height : std::max(2 * radius, height);
  return -span * 1.15 * 0.5 / 0.2679491924311227;
}

StageScene stage_scene() {
  using namespace scene3d;
  StageScene made;
  Scene3D& scene = made.scene;
  made.wings_parent = scene.add_node(Group{});
  made.turned = scene.add_node(Group{});
  scene.attach(made.turned, made.wings_parent);
  // Only this group is turned; the camera hangs from the root, so it does not turn with the wings.
  scene.add_transform(made.turned, NodeTransform::rotation(180, {0, 0, 0}, {0, 1, 0}));
  made.camera = scene.add_node(Camera{30, 0.1, 1000});
  made.root = scene.add_node(Group{});
  scene.attach(made.root, made.turned);
  scene.attach(made.root, made.camera);
  add_viewer_lights(scene, made.root);
  return made;
}

void frame_stage(scene3d::Scene3D& scene, scene3d::SceneNodeId turned, scene3d::SceneNodeId camera) {
  scene3d::RadialExtent extent;
  scene.radial_extent(turned, scene3d::kIdentity, extent);
  // The wings must be built before this call: with nothing to measure, the camera stays where it
  // was.
  if (!extent.has_value) return;
  scene.node(camera).translate = {0, (extent.min_y + extent.max_y) * 0.5,
                                  stage_camera_z(extent.radius, extent.min_y, extent.max_y)};
}

void hover_stage(ui::Ui& ui, const dori_core::Env& data, const HoverStage& stage) {
  if (*stage.made || !ui.live(stage.host) || !ui.live(stage.card)) return;
  if ((ui.node(stage.card)->state & node::kHover) == 0) return;
  const auto [width, height] = scene3d::view::host_size(ui, stage.host);
  if (!(width >= 8) || !(height >= 8)) return;
  // With the assets cached, set_look builds the wing before it returns, and frame_stage below
  // needs it there to measure.
  if (!cached_assets(data, stage.wing_id)) return;  // the warm-up found no model
  StageScene made = stage_scene();
  const SubSceneHandle sub = SubScene::create(ui, std::move(made.scene), made.root, made.camera);
  const auto [s, wings] = create(ui, data, sub, made.wings_parent);
  // This borrow ends with the statement; set_look takes its own and would throw if it were still
  // held.
  wings->borrow()->mode = 2;
  set_look(sub, wings, ui, stage.wing_id);
  {
    const SubScene::Borrow state = sub->borrow();
    frame_stage(state->scene, made.turned, made.camera);
  }
  SubScene::invalidate(sub, ui);
  ui.set_min_size(sub->host, width, height);
  ui.set_pref_size(sub->host, width, height);
  ui.set_max_size(sub->host, width, height);
  ui.node(sub->host)->mouse_transparent = true;
  if (ui.live(stage.placeholder)) ui.set_opacity(stage.placeholder, 0);
  ui.insert_child(stage.host, ui::Ui::kEnd, sub->host);
  *stage.made = sub->host;
}

// The picture itself is ignored; its arrival is only the moment to try the stage.
std::function<void(ui::Ui&, std::optional<image::Image>)> hover_stage_done(dori_core::Env data, HoverStage stage) {
  return [data = std::move(data), stage = std::move(stage)](ui::Ui& ui, std::optional<image::Image>) {
    hover_stage(ui, data, stage);
  };
}

std::pair<SubSceneHandle, WingsHandle> attach_default(ui::Ui& ui, const dori_core::Env& data, SubSceneHandle sub,
                                                      scene3d::SceneNodeId figure, std::string_view wing_id) {
  auto handles = create(ui, data, std::move(sub), figure);
  // The look goes in before set_look, because a cached wing is built during that call.
  handles.second->borrow()->look = dori_core::data::wings::WingLook{};
  set_look(handles.first, handles.second, ui, wing_id);
  return handles;
}

}  // namespace dori_ui::wings3d
