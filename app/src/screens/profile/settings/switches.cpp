// The Game section's two switches that write as they change, on the save
// thread: the graphics API (Vulkan or OpenGL) and the sandbox.

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "dori/core/launch/renderer.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/launcher/screens/profile/settings/parts.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/system/game/game.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance_settings {

using dori_core::instance::Instance;
using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

namespace {

// Both the width of one segment and the distance the knob travels: offset 0 covers Vulkan, offset
// 74 covers OpenGL.
constexpr double kSegment = 74;
constexpr double kKnobMs = 280;
// Strength of the overshoot in knob_ease. With 0.9 the curve peaks at about 1.03, so a slide of 74
// runs roughly 2 past its end before settling.
constexpr double kOvershoot = 0.9;
using dori_ui::layout::kUsePref;
constexpr const char* kWarning = "#ff9a9a";
constexpr const char* kInfo = "#7dbbff";
constexpr const char* kPillTip =
    "Graphics API for this profile. Vulkan is faster on most PCs; OpenGL is needed for Iris shaders and some older "
    "mods. Applies on the next start.";
constexpr const char* kSandboxTip =
    "Sandbox - try unknown mods safely. The game can only change files in this profile's folder and cannot see your "
    "documents, browser or other apps. The internet stays on. Dori's cosmetics, cloud sync and other profiles are not "
    "available inside it, and some links and folder buttons may not open. Applies on the next start.";

// What the two segments' clicks share.
struct Switch {
  std::string profile_id;
  // Held through a pointer so that slide_to can change the choice although the click handlers
  // share the Switch as const.
  std::shared_ptr<bool> opengl;
  NodeId knob;
  NodeId vulkan;
  NodeId gl;
};

// Brings the three signs of the choice into line: the shared flag, the knob's place and the
// highlighted segment. It writes nothing to disk, so choose_renderer can also use it to undo a
// choice.
void slide_to(const std::shared_ptr<const Switch>& s, Ui& ui, bool opengl) {
  *s->opengl = opengl;
  const std::size_t slide = ui.translate_to(s->knob, {}, {opengl ? kSegment : 0.0, std::nullopt}, kKnobMs);
  ui.animation(slide)->set_interpolator(anim::Interpolator::custom_of(knob_ease));
  // The animation is dropped from the Ui once it has finished; otherwise each click would leave
  // one behind.
  ui.animation(slide)->set_on_finished(anim::remove_animation_action(ui, slide));
  ui.play(slide);
  // Both segments lose the class before one gains it, so exactly one is highlighted whichever side
  // was on before.
  ui.remove_class(s->vulkan, "gapi-on");
  ui.remove_class(s->gl, "gapi-on");
  ui.add_class(opengl ? s->gl : s->vulkan, "gapi-on");
}

// The knob slides at once and the choice is written on the save thread; a
// failed write slides it back.
void choose_renderer(const std::shared_ptr<const Switch>& s, Ui& ui, bool opengl) {
  // A click on the segment already chosen neither animates nor writes. The flag changes at the
  // click, not when the write ends, so a quick second click is compared with what the pill shows.
  if (*s->opengl == opengl) return;
  slide_to(s, ui, opengl);
  save_in_order(
      ui,
      [data = app::app()->env().data_dir, id = s->profile_id, opengl] {
        // Runs off the UI thread, hence the captured copies of the data folder, the id and the
        // choice instead of the shared Switch.
        return dori_core::launch::set_renderer(data, id, opengl ? "opengl" : "vulkan");
      },
      [s, opengl](Ui& u, const dori::Status& set) {
        // Home names the graphics API: it is read again, the card closed or not.
        if (set) app::app()->refresh_play_data(u);
        // The dialog may have closed while the write was waiting. Everything below touches the
        // knob or places a toast by it, so it needs the node to be live.
        if (!u.live(s->knob)) return;
        if (!set) {
          // The check at the top let the click through because the choice differed, so the
          // opposite of opengl is what the pill showed before it.
          slide_to(s, u, !opengl);
          widgets::toast(u, s->knob, "warning", kWarning, "Couldn't save: " + set.error().text());
          return;
        }
        // The choice takes effect at the next start, so the note appears just when a game of this
        // profile is running now.
        if (dori_system::game::is_running(s->profile_id) > 0) {
          widgets::toast(u, s->knob, "info", kInfo,
                         std::string("Switches to ") + (opengl ? "OpenGL" : "Vulkan") +
                             " the next time you start this profile");
        }
      });
}

// The record is read again and written on the save thread; a failure puts
// the box back.
void set_sandbox(Ui& ui, const std::string& profile_id, NodeId box) {
  // The box has already changed when its action runs: this is the new state, and !on is the one to
  // restore after a failure.
  const bool on = widgets::is_selected(ui, box);
  save_in_order(
      ui,
      [data = app::app()->env().data_dir, profile_id, on]() -> dori::Status {
        // Instance::save is given the whole record, so it is read here, when the write's turn
        // comes. A copy taken at the click could carry old values over a write queued earlier.
        std::optional<Instance> stored = app::find_profile(data, profile_id);
        // A profile removed in the meantime ends as a failed save instead of being written back.
        if (!stored) return dori::Error("profile not found");
        if (on) {
          stored->extra["sandbox"] = true;
        } else {
          // Off is stored as the absence of the key, not as false.
          dori_core::instance::remove_extra(stored->extra, "sandbox");
        }
        return Instance::save(data, *stored);
      },
      [profile_id, box, on](Ui& u, const dori::Status& saved) {
        // A failed save changed no setting, so the play data is not refreshed. The box is put back
        // if it still exists.
        if (!saved) {
          if (u.live(box)) {
            u.set_selected(box, !on);
            widgets::toast(u, box, "warning", kWarning, "Couldn't save: " + saved.error().text());
          }
          return;
        }
        if (dori_system::game::is_running(profile_id) > 0 && u.live(box)) {
          widgets::toast(u, box, "info", kInfo, "Applies the next time you start this profile");
        }
        // Reached with the dialog closed too, because the play data lives outside it.
        app::app()->refresh_play_data(u);
      });
}

}  // namespace

double knob_ease(double t) {
  const double u = t - 1;
  return 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
}

NodeId graphics_row(Ui& ui, NodeId section, const Records& records) {
  const Instance& profile = records.profile;
  const std::string version = profile.mc_version.value_or("");
  const bool patched = records.vulkan_patch;
  // Vulkan is offered for 26.2 and later, or for an earlier version that has the patch. With
  // neither, the row is a plain "OpenGL" label without click handlers.
  const bool possible = dori_core::launch::is_version_26_2_or_later(version) || patched;
  NodeId control;
  if (possible) {
    const std::string id = profile.id.value_or("");
    auto state = std::make_shared<Switch>();
    state->profile_id = id;
    state->opengl = std::make_shared<bool>(records.opengl);
    state->knob = ui.region();
    ui.add_class(state->knob, "gapi-knob");
    ui.set_min_size(state->knob, kSegment, 24);
    ui.set_max_size(state->knob, kSegment, 24);
    // Places the knob on its starting side at once; slide_to is left for later changes.
    ui.set_translate_x(state->knob, *state->opengl ? kSegment : 0);
    state->vulkan = ui.label(dori_ui::node::kLabel, "Label", {"label", "gapi-segment"}, "Vulkan");
    state->gl = ui.label(dori_ui::node::kLabel, "Label", {"label", "gapi-segment"}, "OpenGL");
    // Each segment is exactly as wide as the knob, so the labels span 0 to 74 and 74 to 148 and
    // the knob's two offsets line up with them.
    for (const NodeId segment : {state->vulkan, state->gl}) {
      ui.set_min_width(segment, kSegment);
      ui.set_pref_width(segment, kSegment);
      ui.set_alignment(segment, dori_ui::css::Pos::Center);
    }
    const NodeId segments = ui.hbox({state->vulkan, state->gl}, 0);
    // The knob comes first so that it lies behind the labels, which stay readable and take the
    // clicks.
    control = ui.stack_pane({state->knob, segments});
    ui.add_class(control, "gapi-pill");
    // The offsets count from the left edge. In a centred stack the knob would start 37 too far to
    // the right.
    ui.set_child_alignment(state->knob, dori_ui::css::Pos::CenterLeft);
    ui.set_max_width(control, kUsePref);
    std::string tip = kPillTip;
    if (patched) {
      tip += "\n\nVulkan on " + version +
             " is Dori's own renderer (new), with Sodium, and the default. Shader packs (Iris) need OpenGL: profiles "
             "with Iris or another OpenGL-only mod start on OpenGL.";
    }
    ui.set_tooltip(control, dori_ui::ui::Tooltip::make(tip));
    // slide_to has not run yet, so the first highlight is set here to match the knob.
    ui.add_class(*state->opengl ? state->gl : state->vulkan, "gapi-on");
    const std::shared_ptr<const Switch> shared = state;
    // Each handler copies its own opengl value with an init capture, since a structured binding
    // cannot be captured directly before C++20.
    for (const auto& [segment, opengl] : {std::pair{state->vulkan, false}, std::pair{state->gl, true}}) {
      ui.add_event_handler(segment, dori_ui::event::EventType::Clicked,
                           [shared, opengl = opengl](Ui& u, dori_ui::event::InputEvent&) {
                             choose_renderer(shared, u, opengl);
                           });
    }
  } else {
    control = ui.label(dori_ui::node::kLabel, "Label", {"label", "settings-value"}, "OpenGL");
    ui.set_max_height(control, kUsePref);
  }
  return row(ui, section, "cpu", "Graphics API", "Vulkan is faster on most PCs. OpenGL for Iris shaders and older mods.",
             {control});
}

NodeId sandbox_row(Ui& ui, NodeId section, const Records& records) {
  const std::string id = records.profile.id.value_or("");
  const NodeId box = ui.check_box("");
  ui.set_selected(box, records.sandbox);
  ui.set_tooltip(box, dori_ui::ui::Tooltip::make(kSandboxTip));
  // The handler keeps the id and not the record, because set_sandbox reads the record again when
  // it writes.
  widgets::on_action(ui, box, [id, box](Ui& u) { set_sandbox(u, id, box); });
  ui.set_max_height(box, kUsePref);
  return row(ui, section, "shield", "Sandbox", "Try unknown mods safely: the game can only change this profile's folder.",
             {box});
}

}  // namespace dori_launcher::screens::instance_settings
