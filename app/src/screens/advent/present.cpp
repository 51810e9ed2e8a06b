// The present overlay: the dimmed card, the glow and rays in the reward's
// colour, and the gift-wrapped 3-D present that drops in, turns and waits
// for a click (or 7 s) to shake and blow its lid off. A failed opening
// swings the door shut again instead.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/screens/advent/present.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/scene3d/mesh.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::advent {

namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;
namespace css = dori_ui::css;
namespace s3 = dori_ui::scene3d;
using s3::view::SubScene;

constexpr double kPi = 3.141592653589793;
// Half the angle of a ray in radians, about 6.19 degrees. Sixteen rays stand 22.5 degrees apart,
// so a ray covers about 12.4 degrees and leaves a gap of about 10.1 to the next.
constexpr double kRayHalfWidth = 0.10799224746714915;
// Serves both as the distance to the outer corners and as the gradient's radius, so a ray has
// faded to nothing where its polygon ends. Changing one use without the other would show a hard
// edge or cut the fade short.
constexpr double kRayLength = 520;
constexpr double kHostSize = 320;

using Setter = std::function<void(Ui&, double)>;

// Pairs a setter with a getter as one animatable value. The getters passed in here read a cell and
// not the scene, so a value changed in the scene without its cell is unknown to the animation.
anim::Target property(Setter set, std::function<double(Ui&)> get) {
  return anim::Target::custom(std::make_shared<const Setter>(std::move(set)),
                              std::make_shared<const std::function<double(Ui&)>>(std::move(get)));
}

// Writes the scene under its borrow, then asks for one frame.
template <class F>
void write_scene(Ui& ui, const ScenePtr& scene, F write) {
  {
    // The inner block ends the borrow before invalidate is handed the same scene.
    const SubScene::Borrow state = scene->scene->borrow();
    write(state->scene);
  }
  SubScene::invalidate(scene->scene, ui);
}

// Scales channels from 0..1 to 0..255 and rounds, so 0.5 becomes 128. Alpha is dropped: the caller
// writes its own after the three numbers.
std::string rgb_numbers(const dori_ui::color::Color& c) {
  const auto byte = [](double v) { return std::to_string(static_cast<int>(std::round(v * 255))); };
  return byte(c.red) + "," + byte(c.green) + "," + byte(c.blue);
}

std::string glow_style(const dori_ui::color::Color& accent) {
  return "-fx-background-color: radial-gradient(center 50% 46%, radius 50%, rgba(" + rgb_numbers(accent) +
         ",0.42) 0%, rgba(" + rgb_numbers(derive_color(accent, 1, 0.6, 1)) + ",0.12) 45%, transparent 100%);";
}

// Builds sixteen triangles that share their tip at the origin and one paint, so the group turns
// about the point the light comes from.
NodeId rays_group(Ui& ui, const dori_ui::color::Color& accent) {
  auto gradient = std::make_shared<css::RadialGradient>();
  gradient->stops = {{derive_color(accent, 0.8, 1.3, 0.34), 0.0}, {dori_ui::color::Color{0, 0, 0, 0}, 1.0}};
  gradient->center_x = 0;
  gradient->center_y = 0;
  gradient->radius = kRayLength;
  // Centre and radius are absolute lengths. Taken as proportions they would be measured against
  // the bounds of each polygon, and the bright spot would no longer lie at the common tip.
  gradient->center_proportional = false;
  gradient->radius_proportional = false;
  const css::Paint fill(std::shared_ptr<const css::RadialGradient>(std::move(gradient)));
  std::vector<NodeId> rays;
  for (int i = 0; i < 16; ++i) {
    // Ray i points at i times 22.5 degrees. For i = 4 that is 90 degrees, with outer corners near
    // (56, 517) and (-56, 517).
    const double a = i * 2 * kPi / 16;
    dori_ui::node::Polygon ray;
    ray.points = {0,
                  0,
                  kRayLength * std::cos(a - kRayHalfWidth),
                  kRayLength * std::sin(a - kRayHalfWidth),
                  kRayLength * std::cos(a + kRayHalfWidth),
                  kRayLength * std::sin(a + kRayHalfWidth)};
    const NodeId polygon =
        ui.create(dori_ui::node::Kind(dori_ui::node::Shape{std::move(ray)}), "Polygon");
    ui.set_fill(polygon, fill);
    rays.push_back(polygon);
  }
  return ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Group), "Group", {}, rays);
}

s3::MaterialId material(s3::Scene3D& scene, std::string_view diffuse) {
  const dori_ui::color::Color c = dori_ui::color::Color::parse(diffuse);
  s3::PhongMaterial m;
  // The parsed colour's own alpha is not carried over, so the parts of the present are opaque
  // whatever the text says.
  m.diffuse = {c.red, c.green, c.blue, 1};
  m.specular = s3::Rgba{1, 1, 1, 0.35};
  m.specular_power = 18;
  m.opacity = 1;
  return scene.add_material(std::move(m));
}

// Returns the new node already attached to its parent but not yet moved, so a caller that wants it
// off centre sets translate or rotate on the id it gets back.
s3::SceneNodeId box(s3::Scene3D& scene, s3::SceneNodeId parent, float w, float h, float d, s3::MaterialId m) {
  const s3::SceneNodeId node = scene.add_node(s3::MeshView{0, scene.add_mesh(s3::box_mesh(w, h, d)), m});
  scene.attach(parent, node);
  return node;
}

// Takes the colour as 0..255 and divides it down to 0..1. The light is returned unattached, and
// the caller has to hang it under the scene's root.
s3::SceneNodeId point_light(s3::Scene3D& scene, double r, double g, double b, const s3::Vec3& at) {
  const s3::SceneNodeId light =
      scene.add_node(s3::PointLight{r / 255, g / 255, b / 255, std::numeric_limits<double>::max(), 1, 0, 0});
  scene.node(light).translate = at;
  return light;
}

// A rotation of the present group about the axis through its origin.
anim::Target turning(const Cell& cell, const ScenePtr& scene, s3::TransformId PresentScene::*entry,
                     const s3::Vec3& axis) {
  // Setter and getter share the cell, so the getter can report the last angle without borrowing
  // the scene. The entry names the member of PresentScene that holds the transform's id, and the
  // whole transform is replaced at each write.
  return property(
      [cell, scene, entry, axis](Ui& u, double v) {
        *cell = v;
        write_scene(u, scene, [&](s3::Scene3D& s) {
          s.transforms.at((*scene).*entry) = s3::NodeTransform::rotation(v, {0, 0, 0}, axis);
        });
      },
      [cell](Ui&) { return *cell; });
}

// Closes the door again after a failed opening and lets it be clicked.
void failed(Ui& ui, const DoorRef& door, const std::string& text) {
  const PagePtr& page = door.page;
  page->opening = false;
  // Only the end value is given, so the door swings back from whatever angle it had reached when
  // the answer came.
  const std::size_t shut = ui.add_animation(
      anim::AnimationKind::Timeline, {},
      {anim::KeyFrame{380, {anim::KeyValue{0.0, anim::Interpolator::ease_in(), door_value(door.value, door.leaf)}},
                      nullptr}},
      380);
  ui.play(shut);
  ui.remove_event_handler(door.cell,
                          Ui::kHandlerSlot + static_cast<std::uint64_t>(dori_ui::event::EventType::Clicked));
  // The handler stays on the door's cell, and a strong pointer in it would keep the page's state
  // alive. With the weak one, a click after the page has gone does nothing.
  const std::weak_ptr<PageState> weak = page;
  ui.set_event_handler(door.cell, dori_ui::event::EventType::Clicked,
                       [weak, cell = door.cell, leaf = door.leaf, day = door.day](Ui& u, dori_ui::event::InputEvent&) {
                         if (const PagePtr p = weak.lock()) open_today(u, p, cell, leaf, day);
                       });
  // The reply may come after the status label was removed, hence the check. An empty text stands
  // for an answer without a message of its own.
  if (ui.live(page->status)) ui.set_text(page->status, text.empty() ? "Couldn't open the door" : text);
}

// Puts only the root into the page's card and starts its fade. The other nodes are returned
// without a parent, because show_present still has to add the 3-D host between them in the right
// stacking order. Rays, flash and label start at opacity 0 and are lit later.
OverlayNodes overlay_nodes(Ui& ui, const PagePtr& page, const dori_ui::color::Color& accent) {
  OverlayNodes n;
  n.root = ui.stack_pane({});
  ui.set_style(n.root, "-fx-background-color: rgba(4,6,16,0.9);");
  ui.set_opacity(n.root, 0);
  ui.insert_child(page->card, Ui::kEnd, n.root);
  ui.play(ui.fade(n.root, std::nullopt, 1.0, 260));

  n.glow = ui.region();
  ui.node(n.glow)->mouse_transparent = true;
  ui.set_style(n.glow, glow_style(accent));
  ui.set_opacity(n.glow, 0.35);
  n.rays = rays_group(ui, accent);
  ui.set_opacity(n.rays, 0);
  // The spin turns the inner group while the upward shift sits on the holder, so the offset stays
  // the same at every angle.
  n.rays_holder = ui.stack_pane({n.rays});
  ui.node(n.rays_holder)->mouse_transparent = true;
  ui.set_translate_y(n.rays_holder, -26);
  n.confetti = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane");
  ui.node(n.confetti)->mouse_transparent = true;

  n.flash = ui.circle(12);
  ui.set_fill(n.flash, css::Paint(dori_ui::color::Color{1, 1, 1, 1}));
  ui.set_opacity(n.flash, 0);
  // The flash lies above the present in the stack, so without this it could take the click meant
  // for the present, even while it is unlit.
  ui.node(n.flash)->mouse_transparent = true;
  ui.set_translate_y(n.flash, -20);
  n.label = widgets::classed_label(ui, {"label"}, "CLICK THE PRESENT");
  ui.set_style(n.label, std::string(kPixelFont) + "-fx-font-size: 12px; -fx-text-fill: #FFD27A;");
  ui.set_opacity(n.label, 0);
  ui.set_child_alignment(n.label, css::Pos::BottomCenter);
  widgets::set_margin(ui, n.label, 0, 0, 70, 0);
  return n;
}

}  // namespace

// Builds the present once and keeps the ids that the animation targets need: the present and lid
// groups, and the hinge, tilt and turn transforms. Up is negative y in this scene.
ScenePtr present_scene(Ui& ui) {
  auto out = std::make_shared<PresentScene>();
  s3::Scene3D scene;
  const s3::MaterialId box_m = material(scene, "#C8202E");
  const s3::MaterialId lid_m = material(scene, "#E0303E");
  const s3::MaterialId ribbon_m = material(scene, "#F2C24A");
  const s3::MaterialId knot_m = material(scene, "#D9A633");

  out->present = scene.add_node(s3::Group{});
  box(scene, out->present, 1.6f, 1.3f, 1.6f, box_m);
  // The ribbons are 0.02 larger than the body in height and along their run, so their faces stand
  // 0.01 proud on both sides. At equal size the faces would coincide and flicker.
  box(scene, out->present, 0.3f, 1.32f, 1.62f, ribbon_m);
  box(scene, out->present, 1.62f, 1.32f, 0.3f, ribbon_m);
  // The lid is a group of its own, so it can fly off apart from the body. Attached to the present
  // further down, it still follows the present's lift, scale, tilt and turn.
  out->lid = scene.add_node(s3::Group{});
  box(scene, out->lid, 1.76f, 0.34f, 1.76f, lid_m);
  box(scene, out->lid, 0.32f, 0.36f, 1.78f, ribbon_m);
  box(scene, out->lid, 1.78f, 0.36f, 0.32f, ribbon_m);
  // The two loops of the bow mirror each other: side -1 gives x -0.26 and -32 degrees, side 1
  // gives 0.26 and 32.
  for (const double side : {-1.0, 1.0}) {
    const s3::SceneNodeId loop = box(scene, out->lid, 0.56f, 0.3f, 0.2f, ribbon_m);
    s3::SceneNode& n = scene.node(loop);
    n.translate = {0.26 * side, -0.3, 0};
    n.rotate = 32 * side;
    n.rotation_axis = {0, 0, 1};
  }
  scene.node(box(scene, out->lid, 0.22f, 0.22f, 0.24f, knot_m)).translate = {0, -0.26, 0};
  // Rests the lid on the body. The body is 1.3 high, so its top is at -0.65; the lid is 0.34 high,
  // so with its centre at -0.82 its underside is at -0.82 + 0.17 = -0.65.
  scene.node(out->lid).translate = {0, -0.82, 0};
  // Starts as a rotation by 0 just to obtain an id, under which lid_pose later replaces it.
  out->hinge = scene.add_transform(out->lid, s3::NodeTransform::rotation(0, {0, 0, 0}, {1, 0, 0}));
  scene.attach(out->present, out->lid);
  out->tilt = scene.add_transform(out->present, s3::NodeTransform::rotation(0, {0, 0, 0}, {0, 0, 1}));
  // The resting angle. The idle turn in show_present ends at 332, which is this angle plus 360, so
  // the two numbers have to change together.
  out->turn = scene.add_transform(out->present, s3::NodeTransform::rotation(-28, {0, 0, 0}, {0, 1, 0}));

  const s3::SceneNodeId root = scene.add_node(s3::Group{});
  scene.attach(root, out->present);
  const s3::SceneNodeId ambient = scene.add_node(s3::AmbientLight{120.0 / 255, 120.0 / 255, 140.0 / 255});
  scene.attach(root, ambient);
  scene.attach(root, point_light(scene, 255, 240, 220, {-3, -4, -5}));
  scene.attach(root, point_light(scene, 90, 140, 255, {4, -1, 3}));
  const s3::SceneNodeId camera = scene.add_node(s3::Camera{32, 0.1, 100});
  // The order of these two matters, since a rotation and a translation do not commute: swapped,
  // the camera would stand and look elsewhere.
  scene.add_transform(camera, s3::NodeTransform::rotation(-22, {0, 0, 0}, {1, 0, 0}));
  scene.add_transform(camera, s3::NodeTransform::translation({0, 0, -7.4}));
  // The scene is moved away here. Later changes go through write_scene, by way of the ids kept in
  // out.
  out->scene = SubScene::create(ui, std::move(scene), root, camera);
  const NodeId host = out->scene->host;
  // Equal minimum, preferred and maximum sizes keep the overlay's stack pane from stretching or
  // squeezing the view.
  ui.set_min_size(host, kHostSize, kHostSize);
  ui.set_pref_size(host, kHostSize, kHostSize);
  ui.set_max_size(host, kHostSize, kHostSize);
  return out;
}

// Animates the height of the whole present: -5 is above the view's middle, 0 is rest and 2.6 lies
// below. Only the y component is written, so x and z keep their values.
anim::Target present_lift(const Cell& cell, const ScenePtr& scene) {
  return property(
      [cell, scene](Ui& u, double v) {
        *cell = v;
        write_scene(u, scene, [&](s3::Scene3D& s) { s.node(scene->present).translate[1] = v; });
      },
      [cell](Ui&) { return *cell; });
}

// The three axis targets share one cell, and a write to one axis sends all three numbers. The cell
// therefore needs usable values for every axis before the first write: a 0 left in it would
// flatten the present.
anim::Target present_scale(const Cell3& cell, const ScenePtr& scene, std::size_t axis) {
  return property(
      [cell, scene, axis](Ui& u, double v) {
        cell->at(axis) = v;
        write_scene(u, scene, [&](s3::Scene3D& s) { s.node(scene->present).scale = {(*cell)[0], (*cell)[1], (*cell)[2]}; });
      },
      [cell, axis](Ui&) { return cell->at(axis); });
}

anim::Target present_tilt(const Cell& cell, const ScenePtr& scene) {
  return turning(cell, scene, &PresentScene::tilt, {0, 0, 1});
}

anim::Target present_turn(const Cell& cell, const ScenePtr& scene) {
  return turning(cell, scene, &PresentScene::turn, {0, 1, 0});
}

// Slot 0 of the cell is the lid's y, slot 1 its z and slot 2 its angle in degrees about the x
// axis. Each write sets the full pose from the cell, so the cell has to start at the pose built in
// present_scene, y -0.82 with z and angle 0, or the lid jumps at the first frame.
anim::Target lid_pose(const Cell3& cell, const ScenePtr& scene, std::size_t axis) {
  return property(
      [cell, scene, axis](Ui& u, double v) {
        cell->at(axis) = v;
        write_scene(u, scene, [&](s3::Scene3D& s) {
          s.node(scene->lid).translate = {0, (*cell)[0], (*cell)[1]};
          s.transforms.at(scene->hinge) = s3::NodeTransform::rotation((*cell)[2], {0, 0, 0}, {1, 0, 0});
        });
      },
      [cell, axis](Ui&) { return cell->at(axis); });
}

// Running sums of gaps that shrink by 9 ms, from 120 down to 48, so the shake grows faster: 120,
// 231, 333, 426, 510, 585, 651, 708, 756.
std::array<double, 9> shake_times() {
  std::array<double, 9> out{};
  double t = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    t += 120 - 9 * static_cast<double>(i);
    out[i] = t;
  }
  return out;
}

void show_present(const DoorRef& door, Ui& ui, OpenResult reply) {
  const PagePtr& page = door.page;
  const Json* answer = std::get_if<Json>(&reply);
  // Only an object with a reward counts as an opened door. An error text is passed on to failed as
  // it is; any other answer goes there with an empty text and gets the standard message.
  if (!answer || !answer->is_object() || !answer->contains("reward")) {
    const std::string* text = std::get_if<std::string>(&reply);
    failed(ui, door, text ? *text : std::string());
    return;
  }
  *page->state.borrow_mut() = *answer;
  // Called once the new state is stored and its borrow has ended, so the listener can read it.
  // Both the shared pointer and the function inside it may be empty.
  if (page->state_changed && *page->state_changed) (*page->state_changed)(ui);

  auto opening = std::make_shared<PresentOpening>();
  opening->reward = answer->at("reward");
  opening->door = door.day;
  // A weak link. The page's present_action holds the opening through the action made below, and a
  // strong link back would keep both alive for good.
  opening->page = page;
  const dori_ui::color::Color accent = reward_accent(opening->reward);
  OverlayNodes& n = opening->nodes;
  n = overlay_nodes(ui, page, accent);
  const std::size_t rays_spin = ui.spin(n.rays, 28000);
  if (anim::Animation* a = ui.animation(rays_spin)) {
    // An even pace, since any easing would slow the rays down and speed them up again in every 28
    // s lap.
    a->set_interpolator(anim::Interpolator::linear());
    a->set_cycle_count(-1);
  }
  // Played by the reveal, which lights the rays: unlit, their turn would
  // repaint the whole overlay at every frame for nothing to see.
  page->animations.borrow_mut()->push_back(rays_spin);
  // Has to be the first entry: reveal_reward plays spins.front() as the rays' turn. The idle turn
  // is appended later.
  opening->spins.push_back(rays_spin);

  opening->scene = present_scene(ui);
  n.host = opening->scene->scene->host;
  ui.set_translate_y(n.host, -20);
  ui.node(n.host)->style.edit().cursor = css::Cursor::Hand;
  // Later children lie on top: the present covers glow, rays and confetti, while flash and label
  // lie over the present.
  for (const NodeId child : {n.glow, n.rays_holder, n.confetti, n.host, n.flash, n.label}) {
    ui.insert_child(n.root, Ui::kEnd, child);
  }

  const ScenePtr& scene = opening->scene;
  // Lifts the present out of sight before the first frame. This write goes past the lift cell,
  // from which the drop takes its start, so the two have to agree on -5.
  write_scene(ui, scene, [&](s3::Scene3D& s) { s.node(scene->present).translate[1] = -5.0; });
  const anim::Target lift = present_lift(opening->lift, scene);
  const anim::Target sx = present_scale(opening->scale, scene, 0);
  const anim::Target sy = present_scale(opening->scale, scene, 1);
  const anim::Target sz = present_scale(opening->scale, scene, 2);
  const auto spring = anim::Interpolator::custom_of(&back_out);
  // Falls for 560 ms, is squashed on landing to 0.82 in height and 1.1 in width and depth by 660,
  // then springs back to 1 by 900. The key that holds the height at 1 until 560 is needed: without
  // it the squash would spread over the whole fall.
  const std::size_t intro = ui.add_animation(
      anim::AnimationKind::Timeline, {},
      {anim::KeyFrame{560,
                      {anim::KeyValue{0.0, anim::Interpolator::spline_of(0.55, 0.0, 0.9, 0.6), lift},
                       anim::KeyValue{1.0, anim::Interpolator::linear(), sy}},
                      nullptr},
       anim::KeyFrame{660,
                      {anim::KeyValue{0.82, anim::Interpolator::ease_out(), sy},
                       anim::KeyValue{1.1, anim::Interpolator::ease_out(), sx},
                       anim::KeyValue{1.1, anim::Interpolator::ease_out(), sz}},
                      nullptr},
       anim::KeyFrame{900, {anim::KeyValue{1.0, spring, sy}, anim::KeyValue{1.0, spring, sx}, anim::KeyValue{1.0, spring, sz}},
                      nullptr}},
      900);
  const std::weak_ptr<PresentOpening> weak = opening;
  if (anim::Animation* a = ui.animation(intro)) {
    a->set_on_finished(anim::make_action([weak](Ui& u) {
      const OpeningPtr o = weak.lock();
      const PagePtr p = o ? o->page.lock() : nullptr;
      // The page may have been left during the 900 ms of the drop, and an endless turn must not be
      // started for an overlay that is gone.
      if (!p || !u.live(o->nodes.root)) return;
      // Goes from the resting -28 to 332, one full circle in 9 s, so the repeat starts where the
      // last lap ended and shows no jump.
      const std::size_t idle = u.add_animation(
          anim::AnimationKind::Timeline, {},
          {anim::KeyFrame{9000, {anim::KeyValue{332.0, anim::Interpolator::linear(), present_turn(o->turn, o->scene)}},
                          nullptr}},
          9000);
      if (anim::Animation* turn = u.animation(idle)) turn->set_cycle_count(-1);
      u.play(idle);
      // Listed in both places because stop_spins walks the opening's spins and takes the same
      // indexes off the page's list.
      p->animations.borrow_mut()->push_back(idle);
      o->spins.push_back(idle);
      u.play(u.fade(o->nodes.label, std::nullopt, 1.0, 400));
    }));
  }
  ui.play(intro);

  // One action serves the click, the page's present_action and the timer. It holds the opening
  // strongly, so the opening lives at least as long as the action is held.
  const SharedAction action = std::make_shared<const std::function<void(Ui&)>>([opening](Ui& u) {
    open_present(u, opening);
  });
  ui.remove_event_handler(n.host, Ui::kHandlerSlot + static_cast<std::uint64_t>(dori_ui::event::EventType::Clicked));
  ui.set_event_handler(n.host, dori_ui::event::EventType::Clicked,
                       [run = forward_action(action)](Ui& u, dori_ui::event::InputEvent&) { run(u); });
  *page->present_action.borrow_mut() = action;
  // The timer is not cancelled by a click. It still runs after 7 s, and open_present then returns
  // at once because the opening is marked as opened.
  ui.after_delay(7000, [action](Ui& u) { (*action)(u); });
}

void open_present(Ui& ui, const OpeningPtr& opening) {
  // Tests and sets the flag in one step, so of the click and the timer the first one wins. The
  // flag is set even if the overlay proves to be gone.
  if (!opening || std::exchange(opening->opened, true)) return;
  const OverlayNodes& n = opening->nodes;
  if (!ui.live(n.root)) return;  // the page was left meanwhile
  if (ui.live(n.label)) {
    // Hidden by visibility and not by opacity: if the present is opened during its drop, the end
    // of the intro still fades the label to 1, which then shows nothing.
    ui.set_visible(n.label, false);
    ui.set_managed(n.label, false);
  }
  const ScenePtr& scene = opening->scene;
  // These targets are new but use the same cells as the intro, so the shake goes on from the
  // values reached so far.
  const anim::Target tilt = present_tilt(opening->tilt, scene);
  const anim::Target lift = present_lift(opening->lift, scene);
  const std::array<anim::Target, 3> scale{present_scale(opening->scale, scene, 0),
                                          present_scale(opening->scale, scene, 1),
                                          present_scale(opening->scale, scene, 2)};
  const std::array<anim::Target, 3> pose{lid_pose(opening->pose, scene, 0), lid_pose(opening->pose, scene, 1),
                                         lid_pose(opening->pose, scene, 2)};

  std::vector<anim::KeyFrame> swings;
  const std::array<double, 9> times = shake_times();
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Swings to alternating sides, 1.6 degrees wider each time: 5, -6.6, 8.2 and so on up to 17.8
    // at the ninth.
    const double degrees = (5 + 1.6 * static_cast<double>(i)) * (i % 2 == 0 ? 1 : -1);
    swings.push_back(anim::KeyFrame{times[i], {anim::KeyValue{degrees, anim::Interpolator::ease_both(), tilt}}, nullptr});
  }
  // Leaves 70 ms to come back upright, so the shake lasts 756 + 70 = 826 ms.
  const double end = times.back() + 70;
  swings.push_back(anim::KeyFrame{end, {anim::KeyValue{0.0, anim::Interpolator::linear(), tilt}}, nullptr});
  std::vector<anim::KeyValue> swell;
  // The scale has no earlier key, so the present swells slowly through the whole shake and not
  // just in its last step.
  for (const anim::Target& t : scale) swell.push_back(anim::KeyValue{1.12, anim::Interpolator::linear(), t});
  swings.push_back(anim::KeyFrame{end, std::move(swell), nullptr});
  const std::size_t shake = ui.add_animation(anim::AnimationKind::Timeline, {}, std::move(swings), end);

  std::vector<anim::KeyValue> away{anim::KeyValue{2.6, anim::Interpolator::ease_in(), lift}};
  for (const anim::Target& t : scale) away.push_back(anim::KeyValue{0.2, anim::Interpolator::ease_in(), t});
  // The lid flies up to y -4.6, back to z 1.4 and tips by 70 degrees within 520 ms. Meanwhile the
  // body sinks just 0.2 until 460, then drops to 2.6 by 700. Its shrinking to 0.2 has no such
  // holding key and so runs over the full 700 ms.
  const std::size_t lid = ui.add_animation(
      anim::AnimationKind::Timeline, {},
      {anim::KeyFrame{460, {anim::KeyValue{0.2, anim::Interpolator::linear(), lift}}, nullptr},
       anim::KeyFrame{520,
                      {anim::KeyValue{-4.6, anim::Interpolator::spline_of(0.1, 0.7, 0.3, 1.0), pose[0]},
                       anim::KeyValue{-70.0, anim::Interpolator::ease_out(), pose[2]},
                       anim::KeyValue{1.4, anim::Interpolator::ease_out(), pose[1]}},
                      nullptr},
       anim::KeyFrame{700, std::move(away), nullptr}},
      700);
  // The lid's run starts when the shake has ended, not with it: it starts
  // from the values the shake left (the swell of 1.12), which a sequence
  // would read when it is played.
  if (anim::Animation* a = ui.animation(lid)) {
    // The strong reference keeps the cells, scene and reward until the reveal, which checks for
    // itself whether the overlay is still there.
    a->set_on_finished(anim::make_action([opening](Ui& u) { reveal_reward(u, opening); }));
  }
  if (anim::Animation* a = ui.animation(shake)) {
    a->set_on_finished(anim::make_action([lid](Ui& u) { u.play(lid); }));
  }
  // Played once both finish actions are set. The shake takes 826 ms and the lid 700, so the reveal
  // comes about 1.5 s after the opening.
  ui.play(shake);
}

}  // namespace dori_launcher::screens::advent
