#include "dori/launcher/screens/onboarding/onboarding.hpp"

#include <algorithm>
#include <limits>

#include "dori/core/data/client_import/scan.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/client_import/page.hpp"
#include "dori/launcher/screens/customize/first_run.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/play_once.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::onboarding {
namespace {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

using dori_ui::layout::kGrowAlways;
constexpr std::size_t kLogos = 5;

NodeId text(Ui& ui, std::string_view cls, std::string_view value, bool wrap = false) {
  const NodeId label = ui.label(dori_ui::node::kLabel, "Label", {"label", std::string(cls)}, value);
  if (wrap) ui.set_wrap_text(label, true);
  return label;
}

const char* caption(Step step) { return step == Step::SignIn ? "Sign in" : "Bring your stuff"; }

NodeId step_row(Ui& ui, std::size_t index, std::size_t current, Step step, bool skipped) {
  const NodeId dot = ui.stack_pane({});
  ui.set_min_size(dot, 22, 22);
  ui.set_max_size(dot, 22, 22);
  if (index < current && !skipped) {
    ui.insert_child(dot, Ui::kEnd, ui.icon("check", {1, 1, 1, 1}, 12, 2.4));
    ui.set_style(dot, "-fx-background-color: -dori-accent; -fx-background-radius: 11;");
  } else {
    const bool now = index == current;
    const NodeId number = ui.label(dori_ui::node::kLabel, "Label", {"label"}, std::to_string(index + 1));
    ui.set_style(number, std::string("-fx-font-size: 11px; -fx-font-family: 'Geist'; -fx-font-weight: bold; "
                                     "-fx-text-fill: ") +
                             (now ? "-dori-text" : "-dori-text-3") + ";");
    ui.insert_child(dot, Ui::kEnd, number);
    ui.set_style(dot, std::string("-fx-background-radius: 11; -fx-border-radius: 11; -fx-border-color: ") +
                          (now ? "-dori-accent" : "-dori-hairline-2") + "; -fx-border-width: 1.5;");
  }
  const NodeId row = ui.hbox({dot, text(ui, index == current ? "t-strong" : "t-muted", caption(step))}, 12);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(row, {7, 0, 7, 0});
  return row;
}

bool last_step(const State& state) { return state.current + 1 >= state.steps.size(); }

// The Back button, on every step but the first: on the first (or the only
// one) it would lead nowhere.
std::optional<NodeId> way_back(Ui& ui, const StatePtr& state) {
  if (state->current == 0) return std::nullopt;
  return back_button(ui, state);
}

NodeId sign_in_page(Ui& ui, const StatePtr& state) {
  NodeId body;
  NodeId action;
  const std::optional<std::string> name = signed_in_name();
  state->shown_signed_in = name.has_value();
  if (name) {
    body = ui.hbox({ui.icon("check", dori_ui::color::Color::parse("#3DDC97"), 18, 2.4),
                    text(ui, "t-strong", "Signed in as " + *name)},
                   12);
    ui.set_alignment(body, dori_ui::css::Pos::CenterLeft);
    ui.add_class(body, "card-2");
    ui.set_padding(body, {14, 16, 14, 16});
    action = primary_button(ui, last_step(*state) ? "Start playing" : "Continue",
                            [state](Ui& u) { step_next(u, state); });
    // The step's only way on: Escape takes it too.
    dori_ui::dialog::mark_cancel(ui, action);
  } else {
    const NodeId sign_in = ui.button("Sign in with Microsoft");
    ui.add_class(sign_in, "primary-button");
    ui.add_class(sign_in, "button-lg");
    ui.set_graphic(sign_in, ui.icon("user", {1, 1, 1, 1}, 15, 1.9));
    dori_ui::dialog::mark_default(ui, sign_in);
    widgets::on_action(ui, sign_in, [state](Ui& u) { open_sign_in(u, state); });
    body = ui.vbox({text(ui, "t-body",
                         "You need a Minecraft account to play. Signing in also turns on friends, cosmetics and Dori "
                         "Coins.",
                         true),
                    sign_in},
                   16);
    action = ghost_button(ui, "Skip for now", [state](Ui& u) {
      state->sign_in_skipped = true;
      step_next(u, state);
    });
  }
  return step_header(ui, "WELCOME TO DORI", "Sign in", "Your Microsoft account, the same one the Minecraft Launcher uses.",
                   body, footer(ui, way_back(ui, state), action));
}

NodeId bring_page(Ui& ui, const StatePtr& state) {
  const std::vector<std::string> names = distinct_names(state->sources);
  std::vector<NodeId> logos;
  for (std::size_t i = 0; i < names.size() && i < kLogos; ++i) {
    const NodeId logo = ui.vbox({client_import::source_icon(ui, names[i], 56), text(ui, "t-muted", names[i])}, 8);
    ui.set_alignment(logo, dori_ui::css::Pos::Center);
    logos.push_back(logo);
  }
  const NodeId body = ui.vbox(
      {ui.hbox(logos, 14),
       text(ui, "t-body", "Keybinds, servers, resource packs and mods come along. Nothing in the other client changes.",
            true)},
      22);
  const NodeId buttons = ui.hbox({ghost_button(ui, "Start fresh", [state](Ui& u) { start_fresh(u, state); }),
                                  primary_button(ui, "Bring my stuff over", [state](Ui& u) { bring_my_stuff(u, state); })},
                                 8);
  return step_header(ui, "SWITCH", "Coming from another client?", "We found " + names_text(names) + " on this PC.", body,
                   footer(ui, way_back(ui, state), buttons));
}

// Stops the watcher in the cell, once.
void stop_watch(Ui& ui, const std::shared_ptr<std::optional<std::size_t>>& cell) {
  if (const std::optional<std::size_t> index = std::exchange(*cell, std::nullopt)) ui.remove_animation(*index);
}

}  // namespace

void watch_account(Ui& ui, const StatePtr& state) {
  // Every 500 ms while the card is open: a sign-in or sign-out from
  // anywhere (the saved account restored at start too) turns the page.
  auto cell = std::make_shared<std::optional<std::size_t>>();
  const std::size_t watcher = ui.timeline({anim::KeyFrame{500, {}, anim::make_action([state, cell](Ui& u) {
                                             if (state->closing || !state->overlay || !u.live(*state->overlay)) {
                                               stop_watch(u, cell);
                                             } else if (signed_in_name().has_value() != state->shown_signed_in) {
                                               show(u, state, false);
                                             }
                                           })}});
  ui.animation(watcher)->set_cycle_count(-1);
  *cell = watcher;
  ui.play(watcher);
}

void offer(const app::AppPtr& app, Ui& ui) {
  widgets::background(
      ui, [env = app->env()] { return dori_core::data::client_import::scan(env); },
      [](Ui& u, std::vector<dori_core::data::client_import::Source> sources) {
        customize::first_run_look_step(u, std::move(sources), 0);
      });
}

void show(Ui& ui, const StatePtr& state, bool animate) {
  std::vector<NodeId> rows;
  for (std::size_t i = 0; i < state->steps.size(); ++i) {
    const bool skipped = state->steps[i] == Step::SignIn && state->sign_in_skipped && !signed_in_name();
    rows.push_back(step_row(ui, i, state->current, state->steps[i], skipped));
  }
  ui.replace_children(state->step_list, rows);
  const NodeId page = state->steps[state->current] == Step::SignIn ? sign_in_page(ui, state) : bring_page(ui, state);
  ui.replace_children(state->page_host, {page});
  dori_ui::dialog::focus_first(ui, page);
  if (!animate) return;
  ui.set_opacity(page, 0);
  ui.set_translate_x(page, 18);
  const std::size_t fade = ui.fade(page, std::nullopt, 1, 220);
  const std::size_t slide = ui.translate_to(page, {}, {0.0, std::nullopt}, 280);
  ui.animation(slide)->set_interpolator(anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0));
  widgets::play_together_once(ui, {fade, slide});
}

void step_back(Ui& ui, const StatePtr& state) {
  if (state->current > 0) --state->current;
  show(ui, state, true);
}

void step_next(Ui& ui, const StatePtr& state) {
  if (last_step(*state)) {
    customize::close_onboarding(ui, state);
    return;
  }
  ++state->current;
  show(ui, state, true);
}

void bring_my_stuff(Ui& ui, const StatePtr& state) {
  state->import_chosen = true;
  customize::close_onboarding(ui, state);
}

void start_fresh(Ui& ui, const StatePtr& state) {
  state->import_chosen = false;
  customize::close_onboarding(ui, state);
}

void open_sign_in(Ui& ui, const StatePtr&) { account::sign_in::open_and_start(app::app(), ui); }


NodeId step_header(Ui& ui, std::string_view overline, std::string_view title, std::string_view body, NodeId content,
                   NodeId bottom) {
  widgets::set_margin(ui, content, 24, 0, 0, 0);
  const NodeId spacer = ui.region();
  ui.set_vgrow(spacer, kGrowAlways);
  return ui.vbox({text(ui, "t-overline", overline), text(ui, "t-title", title, true), text(ui, "t-muted", body, true),
                  content, spacer, bottom},
                 6);
}

NodeId footer(Ui& ui, std::optional<NodeId> back, NodeId action) {
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kGrowAlways);
  std::vector<NodeId> parts;
  if (back) parts.push_back(*back);
  parts.insert(parts.end(), {spacer, action});
  const NodeId row = ui.hbox(parts, 10);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

NodeId back_button(Ui& ui, const StatePtr& state) {
  const NodeId button = ui.button("");
  ui.set_graphic(button, ui.icon("arrow-left", dori_ui::color::Color::parse("#E4E4E8"), 16, 1.9));
  ui.add_class(button, "icon-button");
  widgets::on_action(ui, button, [state](Ui& u) { step_back(u, state); });
  return button;
}

NodeId ghost_button(Ui& ui, std::string_view label, Action action) {
  const NodeId button = ui.button(label);
  ui.add_class(button, "ghost-button");
  // "Skip for now", "Start fresh": the page's way out, Escape's.
  dori_ui::dialog::mark_cancel(ui, button);
  widgets::on_action(ui, button, std::move(action));
  return button;
}

NodeId primary_button(Ui& ui, std::string_view label, Action action) {
  const NodeId button = ui.button(label);
  ui.add_class(button, "primary-button");
  dori_ui::dialog::mark_default(ui, button);
  widgets::on_action(ui, button, std::move(action));
  return button;
}

std::optional<std::string> signed_in_name() {
  const std::optional<dori_net::auth::session::MinecraftSession> account = app::app()->account();
  if (!account) return std::nullopt;
  return account->username;
}

std::vector<std::string> distinct_names(const std::vector<dori_core::data::client_import::Source>& sources) {
  std::vector<std::string> names;
  for (const auto& source : sources) {
    if (std::find(names.begin(), names.end(), source.label) == names.end()) names.push_back(source.label);
  }
  return names;
}

std::string names_text(const std::vector<std::string>& names) {
  if (names.empty()) return "";
  if (names.size() == 1) return names.front();
  std::string head = names.front();
  for (std::size_t i = 1; i + 1 < names.size(); ++i) head += ", " + names[i];
  return head + " and " + names.back();
}

}  // namespace dori_launcher::screens::onboarding
