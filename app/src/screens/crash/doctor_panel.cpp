/*
 * Builds and drives the doctor's panel: a ring with the verdict, a headline, and one card for each
 * issue with its fixes. headline creates the nodes and either shows a given diagnosis through
 * ring_view or gets one with refresh. A fix, from one card or from fix_all, goes through
 * DoctorPanel::run to a worker and comes back in run_done, which folds the cards away and shows
 * the new diagnosis. The panel's busy flag keeps a second fix from starting meanwhile, and slow
 * work hands its result back to the UI thread, where the nodes are changed. start_poll watches the
 * profile and refreshes when it changes.
 */
#include "dori/launcher/screens/crash/doctor_panel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "dori/core/instance/paths.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/doctor.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::doctor_panel {
namespace {

namespace node = dori_ui::node;
namespace anim = dori_ui::anim;
using dori_ui::color::Color;
using dori_ui::ui::Ui;
using diagnosis::Severity;

constexpr double kRingRadius = 22;
// A hundredth of a degree short of a whole turn. From the start angle of 90 the sweep runs down to
// -269.99.
constexpr double kFullSweep = -359.99;
// Cards after the tenth appear at once, so a long list does not keep trickling in.
constexpr std::size_t kAnimatedCards = 10;
using dori_ui::layout::kGrowAlways;

using widgets::text_label;

NodeId button(Ui& ui, std::string_view text, std::vector<std::string> classes) {
  const NodeId b = ui.label(node::kButton, "Button", std::move(classes), text);
  ui.node(b)->focus_traversable = true;
  return b;
}

// A ring shape: an arc or the track circle, stroked 4 wide without fill.
NodeId ring_stroke(Ui& ui, NodeId shape, const Color& colour) {
  ui.set_fill(shape, std::nullopt);
  ui.set_stroke(shape, colour);
  node::Node* n = ui.node(shape);
  n->style.edit().stroke_width = 4;
  n->style.edit().line_cap = dori_ui::css::StrokeLineCap::Round;
  return shape;
}

// The length is in degrees and signed; the arc starts at 90.
NodeId arc(Ui& ui, double length, const Color& colour) {
  const NodeId a = ui.create(node::Kind(node::Shape{node::Arc{0, 0, kRingRadius, kRingRadius, 90, length}}), "Arc");
  return ring_stroke(ui, a, colour);
}

NodeId track(Ui& ui) {
  Color white = Color::parse("white");
  // Opaque white at 8 percent: an alpha of 1 becomes 0.08, a faint circle under the coloured arc.
  white.alpha = std::clamp(white.alpha * 0.08, 0.0, 1.0);
  return ring_stroke(ui, ui.circle(kRingRadius), white);
}

// Null for a node that is gone or is not an arc. The setter and getter below rely on this, so an
// animation step that arrives after its ring was replaced does nothing.
node::Arc* arc_of(Ui& ui, NodeId n) {
  node::Node* found = ui.node(n);
  if (!found) return nullptr;
  auto* shape = found->kind.get<node::Shape>();
  return shape ? std::get_if<node::Arc>(&shape->geometry) : nullptr;
}

// The sweep drives the arc's length, the spin its start angle.
void set_arc_field(Ui& ui, NodeId n, double node::Arc::*field, double value) {
  // An equal value is skipped, which saves a layout request for a frame that changes nothing.
  if (node::Arc* a = arc_of(ui, n); a && a->*field != value) {
    a->*field = value;
    ui.request_layout(n);
  }
}
double arc_field(Ui& ui, NodeId n, double node::Arc::*field) {
  const node::Arc* a = arc_of(ui, n);
  return a ? a->*field : 0;
}
// Lets a timeline animate one field of an arc. It keeps the node's id rather than a pointer to the
// arc and looks it up at each step, since the ring's nodes get destroyed and rebuilt.
anim::Target arc_target(NodeId n, double node::Arc::*field) {
  return anim::Target::custom(
      std::make_shared<const std::function<void(Ui&, double)>>(
          [n, field](Ui& ui, double v) { set_arc_field(ui, n, field, v); }),
      std::make_shared<const std::function<double(Ui&)>>([n, field](Ui& ui) { return arc_field(ui, n, field); }));
}

// Eases out with an overshoot. It gives 0 at t = 0 and 1 at t = 1, but about 1.088 at t = 0.5, so
// a node scaled with it grows past its size and settles back.
double back_out(double t) {
  constexpr double s = 1.70158;
  const double u = t - 1;
  return 1 + (s + 1) * u * u * u + s * u * u;
}

anim::Action action_of(std::function<void(Ui&)> f) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(f));
}

std::size_t count_if_kind(const diagnosis::Diagnosis& d, bool (*test)(const diagnosis::Issue&)) {
  return static_cast<std::size_t>(std::count_if(d.issues.begin(), d.issues.end(), test));
}
// Tips don't count as problems: they neither turn the ring red nor add to its number.
bool is_problem(const diagnosis::Issue& i) { return i.severity != Severity::Tip; }
// A tip that has fixes still gets its own Fix button, but "Fix all" leaves it out.
bool is_fixable(const diagnosis::Issue& i) { return is_problem(i) && !i.fixes.empty(); }

const char* card_class(Severity s) {
  switch (s) {
    case Severity::Crash: return "doctor-crash";
    case Severity::Problem: return "doctor-problem";
    case Severity::Tip: return "doctor-tip";
  }
  // Reached just by a value outside the enum, which is styled like a tip.
  return "doctor-tip";
}

NodeId kind_icon(Ui& ui, Severity s, double size) {
  switch (s) {
    case Severity::Crash: return ui.icon("warning", Color::parse("#ff7a7a"), size, 2.2);
    case Severity::Problem: return ui.icon("warning", Color::parse("#f7c04a"), size, 2.2);
    case Severity::Tip: break;
  }
  return ui.icon("info", Color::parse("#7dbbff"), size, 2.2);
}

// Turns the arc once every 900 ms without end. The angle goes from 90 to -270, the same position,
// so the loop has no visible jump. The animation's id is kept for ring_view to stop it.
void start_spin(const DoctorPanelPtr& panel, Ui& ui, NodeId spinning) {
  const auto start = [spinning](double angle) {
    return anim::KeyValue{angle, anim::Interpolator::linear(), arc_target(spinning, &node::Arc::start_angle)};
  };
  const std::size_t spin = ui.timeline({{0, {start(90)}, nullptr}, {900, {start(90 - 360)}, nullptr}});
  ui.animation(spin)->set_cycle_count(-1);
  ui.play(spin);
  panel->spin = spin;
}

void show_checking(const DoctorPanelPtr& panel, Ui& ui) {
  ui.set_text(panel->headline, "Checking...");
  ui.set_text(panel->subline, "Mods, resource packs, shaders and settings");
  const NodeId spinning = arc(ui, 100, Color::parse("#7dbbff"));
  // The old nodes are destroyed, not just detached, before the ring gets its new children.
  for (const NodeId old : ui.children(panel->ring)) ui.destroy(old);
  // The later child is drawn on top, so the arc lies over the track.
  ui.set_children(panel->ring, {track(ui), spinning});
  start_spin(panel, ui, spinning);
}

struct Texts {
  std::string headline;
  std::string subline;
};

// Picks the wording by mode. A crash report speaks of causes and puts the diagnosed cause below,
// even when there are no problems. The other modes count problems, then mention tips: three tips
// alone give "No problems found" with "3 tips below".
Texts texts_for(std::uint8_t mode, const diagnosis::Diagnosis& d, std::size_t problems, bool bad) {
  const std::size_t all = d.issues.size();
  if (mode == kCrashReport) {
    const std::string cause = d.cause.value_or("");
    if (problems == 0) return {"We couldn't find the cause", cause};
    if (problems == 1) return {"Found what crashed it", cause};
    return {"Found " + std::to_string(problems) + " problems", cause};
  }
  if (bad) {
    const std::string sub = mode == kBeforePlay ? "These would stop the game from starting or crash it."
                                                : "Fix them here - the game would crash with them.";
    return {problems == 1 ? "1 problem found" : std::to_string(problems) + " problems found", sub};
  }
  if (all > 0) {
    return {"No problems found",
            std::to_string(all) + (all == 1 ? " tip" : " tips") + " below - nothing that breaks the game."};
  }
  return {"No problems found", "Everything here fits together."};
}

// Whether the cards of `now` differ from those of `before`.
bool cards_changed(const std::optional<diagnosis::Diagnosis>& before, const diagnosis::Diagnosis& now) {
  // Compares by position, so the same issues in another order count as changed. It looks at ids
  // and the number of fixes, not at texts. That is enough here, because the cards are rebuilt
  // anyway and the answer just decides whether they animate in.
  if (!before || before->issues.size() != now.issues.size() || before->unfixable != now.unfixable) return true;
  for (std::size_t i = 0; i < now.issues.size(); ++i) {
    if (before->issues[i].id != now.issues[i].id || before->issues[i].fixes.size() != now.issues[i].fixes.size()) {
      return true;
    }
  }
  return false;
}

// The card for a diagnosis that is marked unfixable. It offers to send a report, with other words
// when the culprit is Dori Client itself.
NodeId report_card(const DoctorPanelPtr& panel, Ui& ui, const diagnosis::Diagnosis& d) {
  const bool ours = std::any_of(d.issues.begin(), d.issues.end(),
                                [](const diagnosis::Issue& i) { return i.id == "culprit-dori"; });
  const NodeId title = text_label(ui, "doctor-card-title", "We can't fix this one automatically", true);
  const NodeId detail = text_label(
      ui, "doctor-card-detail",
      ours ? "It's a bug in Dori Client. Send the report - it has everything we need to fix it."
           : "Send us the report and we'll look at it. If you fix it yourself in the meantime, the Doctor remembers "
             "what worked.",
      true);
  const NodeId texts = ui.vbox({title, detail}, 4);
  ui.set_hgrow(texts, kGrowAlways);
  ui.set_min_width(texts, 0);
  const NodeId send = button(ui, "Send bug report", {"button", "primary-button"});
  ui.set_graphic(send, ui.icon("bug", Color::parse("white"), 14, 2.2));
  ui.set_min_width(send, dori_ui::layout::kUsePref);
  const NodeId card = ui.hbox({ui.icon("bug", Color::parse("#ffb36b"), 22, 2.2), texts, send}, 14);
  ui.set_alignment(card, dori_ui::css::Pos::CenterLeft);
  ui.add_class(card, "doctor-card");
  ui.add_class(card, "doctor-report");
  // Keeps its own copy of the diagnosis, so the report matches what this card was built from even
  // if the panel has moved on.
  widgets::on_action(ui, send, [panel, d](Ui& u) {
    if (panel->callbacks.report) panel->callbacks.report(u, d);
  });
  return card;
}

NodeId issue_card(const DoctorPanelPtr& panel, Ui& ui, const diagnosis::Issue& issue) {
  const NodeId title = text_label(ui, "doctor-card-title", issue.title, true);
  const NodeId detail = text_label(ui, "doctor-card-detail", issue.explanation, true);
  const NodeId texts = ui.vbox({title, detail}, 5);
  // One cell shared by the option toggles, the card's Fix button and panel->chosen. A click on a
  // toggle is thereby seen by both "Fix" and "Fix all".
  const ChoiceCell choice = std::make_shared<std::size_t>(0);
  std::optional<NodeId> options;
  if (!issue.fixes.empty()) {
    options = ui.flow_pane({}, 6, 6);
    // Each card has its own group, so a choice in one leaves the others alone.
    const std::uint32_t group = ui.new_toggle_group();
    for (std::size_t i = 0; i < issue.fixes.size(); ++i) {
      const diagnosis::Fix& fix = issue.fixes[i];
      const NodeId toggle = ui.label(node::kToggleButton, "ToggleButton", {"button", "doctor-option"}, fix.label);
      ui.node(toggle)->focus_traversable = true;
      ui.set_toggle_group(toggle, group);
      if (fix.detail) {
        dori_ui::ui::Tooltip tip;
        tip.text = std::make_shared<const std::string>(*fix.detail);
        tip.show_delay_ms = 1000;
        tip.hide_delay_ms = 200;
        ui.set_tooltip(toggle, std::move(tip));
      }
      // Agrees with the cell's initial 0: the first fix is the one that runs if the player picks
      // nothing.
      if (i == 0) {
        ui.set_selected(toggle, true);
        ui.set_graphic(toggle, text_label(ui, "doctor-recommended", "Recommended"));
        ui.set_content_display(toggle, dori_ui::css::ContentDisplay::Right);
      }
      set_choose_option(ui, ChooseOption{choice, toggle, i});
      ui.insert_child(*options, Ui::kEnd, toggle);
    }
    ui.insert_child(texts, Ui::kEnd, *options);
  }
  for (const diagnosis::Fix& tried : issue.tried) {
    ui.insert_child(texts, Ui::kEnd, text_label(ui, "doctor-tried", "Tried \"" + tried.label + "\" - didn't help"));
  }
  ui.set_hgrow(texts, kGrowAlways);
  // Lets the text column shrink and wrap instead of pushing the card wider.
  ui.set_min_width(texts, 0);
  const NodeId card = ui.hbox({kind_icon(ui, issue.severity, 18), texts}, 12);
  ui.set_alignment(card, dori_ui::css::Pos::TopLeft);
  ui.add_class(card, "doctor-card");
  ui.add_class(card, card_class(issue.severity));
  // A card without fixes gets no button and no entry in panel->chosen.
  if (options) {
    panel->chosen.emplace_back(issue, choice);
    const NodeId fix = button(ui, "Fix", {"button", "doctor-fix"});
    // On the profile page the button stands at the card's right edge; in the dialogs it follows
    // the options and wraps with them.
    ui.insert_child(panel->mode == kProfilePage ? card : *options, Ui::kEnd, fix);
    widgets::on_action(ui, fix, [panel, issue, choice, card](Ui& u) {
      // The index is kept inside the list. The subtraction can't wrap around, because this handler
      // exists just for issues with at least one fix.
      const std::size_t at = std::min(*choice, issue.fixes.size() - 1);
      DoctorPanel::run(panel, u, {Plan{issue, issue.fixes[at]}}, {card}, false);
    });
  }
  return card;
}

// Fades and slides the cards in one after another, 40 ms apart: the third card starts after 80 ms.
void enter_cards(Ui& ui, const std::vector<NodeId>& cards) {
  for (std::size_t i = 0; i < cards.size() && i < kAnimatedCards; ++i) {
    const NodeId card = cards[i];
    // Set right away, so a card that is still waiting for its delay does not show first and then
    // vanish.
    ui.set_opacity(card, 0);
    const std::size_t fade = ui.fade(card, 0.0, 1.0, 220);
    const std::size_t slide = ui.timeline(
        {{0, {{10.0, anim::Interpolator::linear(), anim::Target::of(anim::Target::Kind::TranslateY, card)}}, nullptr},
         {320,
          {{0.0, anim::Interpolator::spline_of(0.16, 1.0, 0.3, 1.0),
            anim::Target::of(anim::Target::Kind::TranslateY, card)}},
          nullptr}});
    const std::size_t both = ui.animate_together({fade, slide});
    ui.animation(both)->set_delay(40.0 * static_cast<double>(i));
    ui.play(both);
  }
}

void toast_at_root(Ui& ui, const DoctorPanelPtr& panel, const std::string& colour, const std::string& text) {
  widgets::toast(ui, panel->root, "warning", colour, text);
}

// The working node's finish: a tick pops in while the node folds away.
std::size_t finish_animation(Ui& ui, NodeId working) {
  const NodeId tick = ui.stack_pane({ui.icon("check", Color::parse("#7dd3a0"), 18, 3)});
  ui.add_class(tick, "doctor-tick");
  ui.insert_child(working, Ui::kEnd, tick);
  // Hidden until its pop starts from the same zero scale.
  ui.node(tick)->scale_x = 0;
  ui.node(tick)->scale_y = 0;
  const std::size_t pop = ui.scale_to(tick, {0.0, 0.0}, {1.0, 1.0}, 260);
  ui.animation(pop)->set_interpolator(anim::Interpolator::custom_of(&back_out));
  const double inf = -std::numeric_limits<double>::infinity();
  // A minimum height left on the node would hold it open while its preferred height runs to 0.
  if (ui.node(working)->min_height != inf) ui.set_min_height(working, inf);
  const double height = ui.bounds_in_local(working).height;
  const auto frame = [working](double at, double h, double opacity) {
    return anim::KeyFrame{at,
                          {{h, anim::Interpolator::linear(), anim::Target::of(anim::Target::Kind::PrefHeight, working)},
                           {opacity, anim::Interpolator::linear(),
                            anim::Target::of(anim::Target::Kind::Opacity, working)}},
                          nullptr};
  };
  // Height and opacity hold until 280 ms, which leaves the 260 ms pop time to finish, and both
  // then reach 0 at 560 ms.
  const std::size_t fold = ui.timeline({frame(0, height, 1), frame(280, height, 1), frame(560, 0, 0)});
  return ui.animate_together({pop, fold});
}

// Back on the UI thread after a fix run. An error reopens the cards for another try. Otherwise the
// finished cards fold away, and then the new diagnosis is shown.
void run_done(const DoctorPanelPtr& panel, Ui& ui, NodeId progress, const std::vector<NodeId>& working, bool all,
              dori::Result<dori_doctor::doctor::Applied> result) {
  // Cleared before the early returns, so the panel is free again whichever way the run ended.
  panel->busy = false;
  if (!ui.live(panel->root)) return;
  if (ui.live(progress)) ui.destroy(progress);
  if (!result) {
    // The diagnosis is unchanged, so the same cards are made usable again.
    for (const NodeId n : working) {
      if (!ui.live(n)) continue;
      ui.remove_class(n, "doctor-working");
      ui.set_disable(n, false);
    }
    ui.set_disable(panel->fix_all, false);
    toast_at_root(ui, panel, "#ff9a9a", "Fixing failed: " + result.error().text());
    return;
  }
  dori_doctor::doctor::Applied applied = std::move(*result);
  // Some fixes may fail while others work. The failures are shown in one toast and the run still
  // goes on to its new diagnosis.
  if (!applied.failed.empty()) {
    std::string joined;
    for (const std::string& line : applied.failed) joined += (joined.empty() ? "" : " \u00b7 ") + line;
    toast_at_root(ui, panel, "#f7c04a", joined);
  }
  const bool any = !applied.fixed.empty();
  // The diagnosis is held by a shared pointer, so copies of this callable share one instead of
  // copying it.
  auto finish = [panel, all, any, after = std::make_shared<diagnosis::Diagnosis>(std::move(applied.after))](Ui& u) {
    // Before the callback, because the before-play dialog reads panel->current there to see
    // whether anything still blocks the start. A crash report keeps its old view.
    if (panel->mode != kCrashReport && u.live(panel->root)) ring_view(panel, u, *after);
    // Not called when nothing was fixed, so a run without success does not close a dialog or start
    // the game.
    if (any && panel->callbacks.after_fix) panel->callbacks.after_fix(u, all);
  };
  std::vector<std::size_t> folds;
  for (const NodeId n : working) {
    if (ui.live(n)) folds.push_back(finish_animation(ui, n));
  }
  // With no live card left there is no animation whose end could call finish, so it is called
  // directly.
  if (folds.empty()) {
    finish(ui);
    return;
  }
  const std::size_t together = ui.animate_together(std::move(folds));
  ui.animation(together)->set_on_finished(action_of(std::move(finish)));
  ui.play(together);
}

}  // namespace

// Returns at once, with the verdict already in place if a diagnosis was given, and otherwise with
// the spinner running until the check comes back.
DoctorPanelPtr headline(Ui& ui, const dori_core::instance::Instance& profile, std::uint8_t mode,
                        std::optional<diagnosis::Diagnosis> diagnosis, crash_report::RecheckAction recheck,
                        Callbacks callbacks) {
  auto panel = std::make_shared<DoctorPanel>();
  panel->profile = profile;
  panel->recheck = std::move(recheck);
  panel->callbacks = std::move(callbacks);
  panel->mode = mode;
  panel->headline = text_label(ui, "doctor-headline", "");
  panel->subline = text_label(ui, "doctor-subline", "", true);
  const NodeId texts = ui.vbox({panel->headline, panel->subline}, 3);
  ui.set_hgrow(texts, kGrowAlways);
  ui.set_alignment(texts, dori_ui::css::Pos::CenterLeft);
  panel->fix_all = button(ui, "", {"button", "primary-button", "doctor-fix-all"});
  ui.set_graphic(panel->fix_all, ui.icon("zap", Color{1, 1, 1, 1}, 14, 2.2));
  panel->actions = ui.hbox({}, 8);
  ui.set_alignment(panel->actions, dori_ui::css::Pos::CenterRight);
  // The dialogs have no such button; there the check runs when no diagnosis was given.
  if (mode == kProfilePage) {
    const NodeId again = button(ui, "Check again", {"button"});
    ui.set_graphic(again, ui.icon("refresh", Color::parse("#E4E4E8"), 13, 2.2));
    ui.insert_child(panel->actions, Ui::kEnd, again);
    widgets::on_action(ui, again, [panel](Ui& u) { DoctorPanel::refresh(panel, u); });
  }
  ui.insert_child(panel->actions, Ui::kEnd, panel->fix_all);
  panel->ring = ui.stack_pane({});
  ui.set_min_size(panel->ring, 56, 56);
  ui.set_max_size(panel->ring, 56, 56);
  const NodeId header = ui.hbox({panel->ring, texts, panel->actions}, 16);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  ui.add_class(header, "doctor-header");
  panel->cards = ui.vbox({}, 10);
  panel->root = ui.vbox({header, panel->cards}, 14);
  ui.add_class(panel->root, "doctor");
  widgets::on_action(ui, panel->fix_all, [panel](Ui& u) { fix_all(panel, u); });
  show_checking(panel, ui);
  // Hidden until ring_view finds something it could fix.
  ui.set_visible(panel->fix_all, false);
  if (diagnosis) {
    ring_view(panel, ui, std::move(*diagnosis));
  } else {
    DoctorPanel::refresh(panel, ui);
  }
  return panel;
}

// Shows a diagnosis: it replaces the ring, the texts and the cards, and makes it the panel's
// current one. It runs for the first result, after a recheck and after a fix.
void ring_view(const DoctorPanelPtr& panel, Ui& ui, diagnosis::Diagnosis d) {
  // The previous diagnosis is taken out in the same step, since cards_changed needs it further
  // down.
  std::optional<diagnosis::Diagnosis> before = std::exchange(panel->current, d);
  if (panel->callbacks.on_diagnosis) panel->callbacks.on_diagnosis(ui, d);
  const std::size_t problems = count_if_kind(d, &is_problem);
  const std::size_t fixable = count_if_kind(d, &is_fixable);
  // An unfixable diagnosis is bad even when it lists no problem.
  const bool bad = problems > 0 || d.unfixable;
  // The spin repeats without end, so it has to be stopped and removed before its arc is destroyed.
  if (panel->spin) {
    ui.stop_animation(*panel->spin);
    ui.remove_animation(*panel->spin);
    panel->spin.reset();
  }
  const Color colour = Color::parse(bad ? "#ff7a7a" : "#7dd3a0");
  const bool still = widgets::reduced_motion();
  // With reduced motion the arc is complete from the start; otherwise it begins empty and the
  // sweep below draws it.
  const NodeId result = arc(ui, still ? kFullSweep : 0, colour);
  NodeId centre;
  const NodeId disc = ui.stack_pane({});
  if (bad) {
    // An unfixable diagnosis without listed problems would show 0 in a red ring; this makes it 1.
    centre = text_label(ui, "doctor-ring-count", std::to_string(std::max<std::size_t>(problems, 1)));
    ui.add_class(disc, "doctor-ring-bad");
  } else {
    centre = ui.icon("check", colour, 22, 3);
    ui.add_class(disc, "doctor-ring-ok");
  }
  ui.set_max_size(disc, 48, 48);
  for (const NodeId old : ui.children(panel->ring)) ui.destroy(old);
  // From back to front: the disc, the faint track, the coloured arc and the number or tick.
  ui.set_children(panel->ring, {disc, track(ui), result, centre});
  if (!still) {
    const anim::Target length = arc_target(result, &node::Arc::length);
    const std::size_t sweep =
        ui.timeline({{0, {{0.0, anim::Interpolator::linear(), length}}, nullptr},
                     {650, {{kFullSweep, anim::Interpolator::spline_of(0.16, 1.0, 0.3, 1.0), length}}, nullptr}});
    ui.play(sweep);
    ui.node(centre)->scale_x = 0.4;
    ui.node(centre)->scale_y = 0.4;
    const std::size_t pop = ui.scale_to(centre, {0.4, 0.4}, {1.0, 1.0}, 380);
    ui.animation(pop)->set_interpolator(anim::Interpolator::custom_of(&back_out));
    // The centre starts to grow while the arc is still being drawn, and both are done within the
    // sweep's 650 ms.
    ui.animation(pop)->set_delay(180);
    ui.play(pop);
  }
  const Texts texts = texts_for(panel->mode, d, problems, bad);
  ui.set_text(panel->headline, texts.headline);
  ui.set_text(panel->subline, texts.subline);
  ui.set_text(panel->fix_all, panel->mode == kProfilePage ? "Fix all" : fixable == 1 ? "Fix & play" : "Fix all & play");
  ui.set_visible(panel->fix_all, fixable > 0);
  // A fix run disables the button, and a new diagnosis makes it usable again.
  if (ui.node(panel->fix_all)->disabled) ui.set_disable(panel->fix_all, false);

  const bool changed = cards_changed(before, d);
  std::vector<NodeId> cards;
  if (d.unfixable) cards.push_back(report_card(panel, ui, d));
  // Has to be emptied before the cards are built, since issue_card adds to it. Old entries would
  // make "Fix all" run plans whose cards are gone.
  panel->chosen.clear();
  for (const diagnosis::Issue& issue : d.issues) cards.push_back(issue_card(panel, ui, issue));
  for (const NodeId old : ui.children(panel->cards)) ui.destroy(old);
  ui.set_children(panel->cards, cards);
  // A recheck with the same outcome swaps the cards without animating, so the list does not flash.
  if (changed && !widgets::reduced_motion()) enter_cards(ui, cards);
}

// Checks again on a worker. Does nothing while a fix is running, whose own result will bring a new
// diagnosis, or when the panel has no recheck.
void DoctorPanel::refresh(const DoctorPanelPtr& panel, Ui& ui) {
  if (panel->busy || !panel->recheck) return;
  widgets::background(
      ui, [recheck = panel->recheck]() -> crash_report::Checked { return (*recheck)(); },
      [panel](Ui& u, crash_report::Checked result) {
        // The page or dialog may have been closed while the check ran.
        if (!u.live(panel->root)) return;
        // A failed check changes the two header texts; the cards and the current diagnosis stay.
        if (!result) {
          u.set_text(panel->headline, "Couldn't check this profile");
          u.set_text(panel->subline, result.error().text());
          return;
        }
        ring_view(panel, u, std::move(*result));
      });
}

// Applies the plans on a worker. The working nodes are greyed out meanwhile, and the flag all is
// handed through to the after_fix callback.
void DoctorPanel::run(const DoctorPanelPtr& panel, Ui& ui, std::vector<Plan> plans, std::vector<NodeId> working,
                      bool all) {
  if (panel->busy || !panel->current) return;
  const diagnosis::Diagnosis started = *panel->current;
  // Set on the UI thread before the worker starts, so a second click can't start another run.
  panel->busy = true;
  ui.set_disable(panel->fix_all, true);
  const NodeId text = text_label(ui, "doctor-subline", "Fixing...");
  const NodeId bar = ui.progress_bar(0);
  ui.add_class(bar, "doctor-progress");
  ui.set_max_width(bar, std::numeric_limits<double>::max());
  const NodeId progress = ui.vbox({text, bar}, 6);
  // Index 1 is between the header and the cards. run_done destroys this node again.
  ui.insert_child(panel->root, 1, progress);
  for (const NodeId n : working) {
    ui.add_class(n, "doctor-working");
    ui.set_disable(n, true);
  }
  const dori_core::Env env = app::app()->env();
  widgets::background(
      ui,
      [env, profile = panel->profile, plans = std::move(plans), signature = started.signature, wake = ui.waker(), text,
       bar]() mutable -> dori::Result<dori_doctor::doctor::Applied> {
        const dori_doctor::Context context = crash_report::doctor_context(env);
        // Fix runs of one profile, like every writer of its mods, take turns.
        const dori_core::instance::ModsLock lock(dori_core::instance::mods_dir(env.data_dir, profile.id.value_or("")));
        return dori_doctor::doctor::apply_fixes(
            context, profile, plans, signature, [&wake, text, bar](const std::string& line, double fraction) {
              // This callback runs on the worker, so the line and the fraction are posted to the
              // UI thread through the waker instead of being set here.
              widgets::post_text_and_progress(wake, text, bar, line, fraction,
                                              "dori_launcher::screens::doctor_panel::progress");
            });
      },
      [panel, progress, working = std::move(working), all](Ui& u, dori::Result<dori_doctor::doctor::Applied> result) {
        run_done(panel, u, progress, working, all, std::move(result));
      });
}

void fix_all(const DoctorPanelPtr& panel, Ui& ui) {
  if (!panel->current || panel->busy) return;
  // What each card shows chosen is what runs, and what the history records.
  std::vector<Plan> plans;
  for (const auto& [issue, choice] : panel->chosen) {
    // The chosen list holds tips with fixes as well, and they are skipped here. The index is
    // clamped as in the single Fix button.
    if (is_fixable(issue)) plans.push_back(Plan{issue, issue.fixes[std::min(*choice, issue.fixes.size() - 1)]});
  }
  if (plans.empty()) return;
  std::vector<NodeId> working;
  for (const NodeId card : ui.children(panel->cards)) {
    // Tip and report cards have no part in the plans, so they stay as they are.
    if (!ui.has_class(card, "doctor-tip") && !ui.has_class(card, "doctor-report")) working.push_back(card);
  }
  DoctorPanel::run(panel, ui, std::move(plans), std::move(working), true);
}

void ChooseOption::operator()(Ui& ui) const {
  // Selected explicitly, so a press on the option that is already chosen leaves it on: a card
  // keeps one choice at any time.
  ui.set_selected(toggle, true);
  *choice = position;
}

void set_choose_option(Ui& ui, ChooseOption option) {
  // Read before the option is moved into the handler.
  const NodeId toggle = option.toggle;
  ui.set_event_handler(toggle, dori_ui::event::EventType::Action,
                       [option = std::move(option)](Ui& u, dori_ui::event::InputEvent&) { option(u); });
}

// Looks for changes to the profile every 1200 ms and refreshes the panel when its fingerprint
// differs. Returns the timeline's id, by which the caller can stop it.
std::size_t start_poll(Ui& ui, const DoctorPanelPtr& panel) {
  struct Poll {
    std::uint64_t last = 0;
    bool taking = false;  // a fingerprint is being taken on a worker
    std::size_t timeline = 0;
  };
  const auto poll = std::make_shared<Poll>();
  const std::filesystem::path data_dir = app::app()->env().data_dir;
  // A profile's fingerprint, taken on a worker.
  const auto fingerprint_of = [data_dir](auto profile) {
    return [data_dir, profile = std::move(profile)] { return crash_report::profile_fingerprint(data_dir, profile); };
  };
  // The first one too: the poll waits for it.
  poll->taking = true;
  widgets::background(ui, fingerprint_of(panel->profile), [poll](Ui&, std::uint64_t first) {
    poll->last = first;
    poll->taking = false;
  });
  // The timeline repeats without end, so a strong pointer in its step would keep the panel alive
  // for good.
  const std::weak_ptr<DoctorPanel> weak = panel;
  const auto step = action_of([poll, weak, fingerprint_of](Ui& u) {
    const DoctorPanelPtr held = weak.lock();
    if (!held || !u.live(held->root)) {
      u.stop_animation(poll->timeline);  // the page is gone
      return;
    }
    // One fingerprint at a time: if a worker needs longer than a tick, the ticks in between are
    // skipped rather than queued.
    if (poll->taking) return;
    poll->taking = true;
    widgets::background(
        u, fingerprint_of(held->profile),
        [poll, weak](Ui& v, std::uint64_t now) {
          poll->taking = false;
          const DoctorPanelPtr p = weak.lock();
          // An unchanged fingerprint ends the step here, so a quiet profile costs no full check.
          if (!p || now == poll->last) return;
          poll->last = now;
          DoctorPanel::refresh(p, v);
        });
  });
  // A single key frame without values serves as a timer. The step reads its own id from
  // poll->timeline, which is set by the time it first runs.
  poll->timeline = ui.timeline({{1200, {}, step}});
  ui.animation(poll->timeline)->set_cycle_count(-1);
  ui.play(poll->timeline);
  return poll->timeline;
}

}  // namespace dori_launcher::screens::doctor_panel
