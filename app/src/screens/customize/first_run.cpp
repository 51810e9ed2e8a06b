/*
 * Builds the onboarding overlay shown over the launcher window and takes it down again. One shared
 * onboarding state ties the two halves together: building fills in its steps, host nodes and
 * overlay id, and closing reads the overlay id, its layer and the import choice back from it. The
 * state has to be complete before onboarding::show and watch_account receive it. Closing fades the
 * overlay out and then passes it on to the getting-started card.
 */
#include "dori/launcher/screens/customize/first_run.hpp"

#include <algorithm>

#include "dori/core/files/files.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/customize/getting_started.hpp"
#include "dori/launcher/screens/customize/look_files.hpp"
#include "dori/launcher/screens/settings/launcher_tour.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/fade_out.hpp"
#include "dori/launcher/widgets/play_once.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

namespace {

// Length of the closing fade in milliseconds; the getting-started card is handed over as that
// fade's follow-up.
constexpr double kCloseFadeMs = 200;

}  // namespace

// `start` is the index of the step to open with and `offer` lists the clients whose data can be
// brought over. The returned state is the handle close_onboarding needs later.
onboarding::StatePtr first_run_look_step(Ui& ui, std::vector<dori_core::data::client_import::Source> offer,
                                         std::size_t start) {
  // Both looks get a default, Dori screens and the glass theme, only where no choice is stored
  // yet. Saving also marks them as chosen, so the look dialogs of a later start find nothing left
  // to ask.
  if (!screens_look_chosen()) set_menu_look(ui, true);
  if (!menu_theme_chosen()) save_menu_theme(ui, false);
  auto state = std::make_shared<onboarding::State>();
  state->sources = std::move(offer);
  state->steps = {onboarding::Step::SignIn};
  if (!state->sources.empty()) state->steps.push_back(onboarding::Step::BringYourStuff);
  // SignIn is in the list in every case, so size() - 1 cannot wrap below zero. A start of 3
  // becomes 1 with both steps present and 0 when there is nothing to import.
  state->current = std::min(start, state->steps.size() - 1);
  state->overlay_host = app::app()->shell_handles().window_root;

  state->step_list = ui.vbox({}, 4);
  const NodeId logo = ui.image_view(res::image("logo.png", 128, 128));
  ui.set_fit_width(logo, 26);
  ui.set_preserve_ratio(logo, true);
  const NodeId brand = ui.hbox({logo, widgets::text_label(ui, "t-heading", "Dori Client")}, 10);
  ui.set_alignment(brand, dori_ui::css::Pos::CenterLeft);
  const NodeId left = ui.vbox({brand, state->step_list}, 26);
  ui.set_padding(left, {28, 22, 28, 26});
  ui.set_min_width(left, 220);
  ui.set_pref_width(left, 220);
  ui.set_style(left, "-fx-background-color: rgba(255,255,255,0.025); -fx-background-radius: 20 0 0 20;");
  state->page_host = ui.stack_pane({});
  ui.set_padding(state->page_host, {36, 40, 30, 40});
  ui.set_alignment(state->page_host, dori_ui::css::Pos::TopLeft);
  ui.set_hgrow(state->page_host, dori_ui::layout::kGrowAlways);
  const NodeId card = ui.hbox({left, state->page_host}, 0);
  ui.add_class(card, "card");
  ui.set_style(card,
               "-fx-background-radius: 20; -fx-border-radius: 20; -fx-border-color: -dori-hairline-2; -fx-effect: "
               "dropshadow(gaussian, rgba(0,0,0,0.5), 40, 0.2, 0, 12);");
  ui.set_pref_size(card, 860, 520);
  ui.set_max_size(card, 860, 520);
  dori_ui::glass::glass_panel(ui, card, 20);
  const NodeId scrim = ui.stack_pane({card});
  ui.add_class(scrim, "modal-scrim");
  ui.set_padding(scrim, {24, 24, 24, 24});
  // close_onboarding returns without doing anything while this id is unset.
  state->overlay = scrim;
  ui.insert_child(state->overlay_host, Ui::kEnd, scrim);
  dori_ui::dialog::install_form_keys(ui, scrim);
  onboarding::show(ui, state, false);
  onboarding::watch_account(ui, state);
  // A scripted run leaves before the opacity and scale are lowered, so it sees the finished card
  // at once instead of an animation.
  if (app::app()->scripted()) return state;
  // The start values are set before the animations are made: the scrim goes from 0 to full opacity
  // in 240 ms while the card grows from 95% to full size in 320 ms.
  ui.set_opacity(scrim, 0);
  ui.set_transform_field(card, &dori_ui::node::Node::scale_x, 0.95);
  ui.set_transform_field(card, &dori_ui::node::Node::scale_y, 0.95);
  const std::size_t fade = ui.fade(scrim, std::nullopt, 1, 240);
  const std::size_t grow = ui.scale_to(card, {}, {1.0, 1.0}, 320);
  ui.animation(grow)->set_interpolator(anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0));
  widgets::play_together_once(ui, {fade, grow});
  return state;
}

void close_onboarding(Ui& ui, const onboarding::StatePtr& state) {
  // The closing flag makes a second call during the fade harmless: one marker, one fade and one
  // getting-started card per overlay.
  if (!state->overlay || state->closing) return;
  state->closing = true;
  const NodeId modal = *state->overlay;
  // The launcher tour is due from the next Home on (which starts it and
  // takes the marker away); the marker is written beside the UI thread. The
  // scripted run keeps to its own steps.
  if (!app::app()->scripted()) {
    widgets::background(
        ui,
        [pending = launcher_tour::pending_path()] {
          // The atomic write needs its folder to exist, so the parent is created first. A failure
          // only yields false, which the empty callback below drops, so closing goes on
          // regardless.
          if (!dori_core::files::create_dirs(pending.parent_path())) return false;
          return dori_core::files::write_atomic(pending, "").ok();
        },
        [](Ui&, bool) {});
  }
  // The callback copies the two node ids instead of holding the state, so it does not depend on
  // the state living until the fade ends.
  widgets::fade_out_and_remove(ui, modal, kCloseFadeMs,
                               [modal, layer = state->overlay_host](Ui& u) { show_getting_started(u, modal, layer); });
  // Navigation is asked for right after the fade is started, not from its callback, so the import
  // page does not wait for the overlay to go.
  if (state->import_chosen) app::app()->navigate(ui, "client-import");
}

}  // namespace dori_launcher::screens::customize
