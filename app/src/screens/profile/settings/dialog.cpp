/*
 * Lays a profile's settings dialog, and the separate Minecraft version card, as backdrops over the
 * window root. show() has a worker read the profile's records, and open_card() then builds three
 * sections, a sidebar that switches between them and a shared page of control handles. A checkbox
 * click saves at once, while slider and text edits only raise the page's changed flag and wait for
 * the next save, at the latest the one in close(). Rows that lead on to another dialog close this
 * one first, so its edits are picked up before the next step runs. The shared closer carries the
 * page, the backdrop and the framed card, so each way out ends in the same close().
 */
#include "dori/launcher/screens/profile/settings.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/profiles/archive.hpp"
#include "dori/launcher/profiles/duplicate.hpp"
#include "dori/launcher/screens/profile/chips.hpp"
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/screens/profile/profile_code.hpp"
#include "dori/launcher/screens/profile/settings/parts.hpp"
#include "dori/launcher/screens/settings/version_migration.hpp"
#include "dori/launcher/widgets/open_folder.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/icons.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"

namespace dori_launcher::screens::instance_settings {

using dori_core::instance::Instance;
using dori_ui::ui::Ui;
using Pos = dori_ui::css::Pos;
namespace anim = dori_ui::anim;
namespace fs = std::filesystem;
using widgets::on_action;

namespace {

using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUsePref;
using dori_ui::layout::kUnbounded;
constexpr double kSidebarWidth = 236;
constexpr const char* kCardStyle =
    "-fx-background-color: #151317; -fx-background-radius: 18; -fx-border-color: rgba(255,255,255,0.10); "
    "-fx-border-radius: 18;";
// The card's shadow lies on a plate of its own behind it: drawn once, not
// blurred again whenever something inside the card changes.
constexpr const char* kShadowStyle =
    "-fx-background-color: #151317; -fx-background-radius: 18; "
    "-fx-effect: dropshadow(gaussian, rgba(0,0,0,0.55), 36, 0.2, 0, 10);";

dori_ui::color::Color colour(const char* text) { return dori_ui::color::Color::parse(text); }

using widgets::text_label;

// Close the dialog first, then act (the next dialog opens while this one
// leaves).
Action row_action(const CloserPtr& closer, Action action) {
  // close() takes the edits from the controls and starts their save before it returns, so the
  // action runs after that. It does not wait for the leaving animation.
  return [closer, action = std::move(action)](Ui& u) {
    close(u, closer);
    action(u);
  };
}

// The whole row is the click target and the chevron is only a sign. The row itself comes from
// row(), so it lines up with the rows that hold controls.
NodeId opening_row(Ui& ui, NodeId section, std::string_view icon, std::string_view title, std::string_view hint,
                   Action action) {
  const NodeId chevron = ui.icon("chevron-right", colour("#8F8B93"), 15, 2.4);
  const NodeId r = row(ui, section, icon, title, hint, {chevron});
  ui.add_class(r, "ps-row-open");
  ui.add_event_handler(r, dori_ui::event::EventType::Clicked,
                       [action = std::move(action)](Ui& u, dori_ui::event::InputEvent&) { action(u); });
  return r;
}

NodeId loader_chip(Ui& ui, const Records& records, NodeId toast_host) {
  const Instance& profile = records.profile;
  // A profile without a version looks up the empty string. When the lookup finds nothing, row_of
  // stays empty and the popover gets no supported version.
  auto support = dori_core::launch::SupportedVersion::lookup(profile.mc_version.value_or(""));
  const std::string& value = records.loader;
  const NodeId kind = text_label(ui, "chip-kind", "FABRIC");
  const NodeId shown = text_label(ui, "chip-value", value);
  const NodeId caret = ui.icon("chevron-down", colour("#FFFFFF"), 12, 2.4);
  const NodeId inner = ui.hbox({kind, shown, caret}, 6);
  ui.set_alignment(inner, Pos::CenterLeft);
  // The label has no text of its own: the caption, the loader value and the caret are its graphic.
  // The value is a separate label so that it can be handed to the popover next to the chip.
  const NodeId chip = text_label(ui, "header-chip", "");
  ui.set_graphic(chip, inner);
  ui.set_max_height(chip, kUsePref);
  ui.set_tooltip(chip, dori_ui::ui::Tooltip::make("Fabric Loader for this profile - click to pick another build"));
  std::optional<dori_core::launch::SupportedVersion> row_of = support ? std::optional(*support) : std::nullopt;
  ui.add_event_handler(chip, dori_ui::event::EventType::Clicked,
                       [profile, row_of, chip, shown, toast_host](Ui& u, dori_ui::event::InputEvent& e) {
                         // Marks the click as handled at the chip, which sits inside a row, a
                         // section and the backdrop, and the backdrop listens for clicks too.
                         e.consumed = true;
                         instance::chips::open_loader_popover({profile, row_of, chip, shown, toast_host}, u);
                       });
  return chip;
}

void general_section(Ui& ui, NodeId section, const Records& records, const CloserPtr& closer,
                     const app::UiAction& on_changed, NodeId host) {
  // The handlers below capture copies of the profile or its id, not this reference, because they
  // run long after the build. Rows appear in the order of these calls, since each one is appended
  // to the section.
  const Instance& profile = records.profile;
  opening_row(ui, section, "edit", "Name and icon", profile.name.value_or(""),
              row_action(closer, [profile](Ui& u) { instance_edit::edit(u, profile); }));
  opening_row(ui, section, "layers", "Minecraft version", profile.mc_version.value_or(""),
              row_action(closer, [profile, on_changed, host](Ui& u) { open_version_change(u, profile, on_changed, host); }));
  row(ui, section, "package", "Fabric Loader", "The loader and Fabric API this profile uses",
      {loader_chip(ui, records, host)});
  opening_row(ui, section, "pulse", "Doctor", "Check this profile and fix problems",
              row_action(closer, [profile](Ui& u) { instance::open_on_doctor(app::app(), u, profile); }));
  const NodeId overline = text_label(ui, "t-overline", "FILES AND SHARING");
  ui.set_padding(overline, {18, 0, 6, 12});
  ui.insert_child(section, Ui::kEnd, overline);
  const std::string id = profile.id.value_or("");
  const NodeId folder = tile(ui, "folder", "Open folder");
  // The two folder tiles leave the dialog open, so they get a plain handler. The other three tiles
  // show something of their own and go through row_action(), which closes this dialog first.
  on_action(ui, folder, [id](Ui& u) { open_folder(u, id, false); });
  const NodeId logs = tile(ui, "terminal", "Logs");
  on_action(ui, logs, [id](Ui& u) { open_folder(u, id, true); });
  const NodeId share = tile(ui, "share", "Share code");
  on_action(ui, share, row_action(closer, [profile](Ui& u) { profile_code::show_share(u, profile); }));
  const NodeId zip = tile(ui, "download", "Export .zip");
  on_action(ui, zip, row_action(closer, [profile](Ui& u) { profiles::export_profile(u, profile); }));
  const NodeId copy = tile(ui, "copy", "Duplicate");
  on_action(ui, copy, row_action(closer, [profile](Ui& u) { profiles::duplicate(u, profile); }));
  const NodeId tiles = ui.hbox({folder, logs, share, zip, copy}, 10);
  ui.set_padding(tiles, {0, 12, 0, 12});
  ui.insert_child(section, Ui::kEnd, tiles);
}

// The two checkboxes must already exist on the page: open_card() creates and presets them, and
// this only places them in rows.
void game_section(Ui& ui, NodeId section, const PagePtr& page, const Records& records) {
  graphics_row(ui, section, records);
  row(ui, section, "zap", "Performance mods",
      "Sodium, Lithium, FerriteCore, EntityCulling, ImmediatelyFast, ModernFix, Wavey Capes", {page->performance});
  row(ui, section, "eye", "Distant Horizons", "Terrain far past your render distance. Uses more RAM and CPU.",
      {page->distant_horizons});
  sandbox_row(ui, section, records);
}

// Holds node handles only, so each sidebar button's handler can keep its own copy and still reach
// the same nodes. One index means the same section in buttons, in nodes and in kSections.
struct Sections {
  std::array<NodeId, 3> buttons;
  std::array<NodeId, 3> nodes;
  NodeId title;
  NodeId scroll;
};
// The order has to match the one in which open_card() fills Sections::nodes (general, game,
// memory). Otherwise a button would show another section under its title.
constexpr std::array<std::pair<const char*, const char*>, 3> kSections = {
    std::pair{"General", "sliders"}, {"Game", "cpu"}, {"Memory & Java", "zap"}};

void select_section(Ui& ui, const Sections& s, std::size_t index) {
  // Sets the state of each section rather than just the old and new one, so no record of the
  // current section is needed and choosing the same one again is harmless.
  for (std::size_t k = 0; k < s.buttons.size(); ++k) {
    ui.toggle_class(s.buttons[k], "ps-nav-on", k == index);
    ui.set_visible(s.nodes[k], k == index);
  }
  ui.set_text(s.title, kSections[index].first);
  // The sections share one scroll pane, so without this a short section could open at the offset
  // left by a long one.
  ui.set_vvalue(s.scroll, 0);
  if (!app::app()->scripted() && !widgets::reduced_motion()) dori_ui::ui_motion::enter(ui, s.nodes[index]);
}

NodeId nav_button(Ui& ui, std::string_view text, std::string_view icon, const char* icon_colour) {
  const NodeId b = ui.button(text);
  ui.set_classes(b, {"button", "ps-nav", "no-motion"});
  ui.set_graphic(b, ui.icon(icon, colour(icon_colour), 17, 1.9));
  ui.set_graphic_text_gap(b, 12);
  // Lets the button stretch over the sidebar's full width, so the click area does not depend on
  // the length of its text.
  ui.set_max_width(b, kUnbounded);
  return b;
}

void play_entrance(Ui& ui, NodeId backdrop, NodeId card) {
  // Hides the backdrop before the fade plays, because an animation may not have taken its first
  // step when the next frame is painted. Without it the finished dialog could flash up for a
  // frame.
  ui.set_opacity(backdrop, 0);
  const std::size_t fade = ui.fade(backdrop, 0.0, 1.0, 220);
  const std::size_t grow = ui.scale_to(card, {0.94, 0.94}, {1.0, 1.0}, 320);
  const std::size_t rise = ui.translate_to(card, {std::nullopt, 18.0}, {std::nullopt, 0.0}, 320);
  // Growth and rise share one curve and one duration, so they read as a single movement. The fade
  // runs 220 against their 320, so the backdrop is fully shown while the card still settles.
  for (const std::size_t a : {grow, rise}) ui.animation(a)->set_interpolator(anim::Interpolator::spline_of(0.16, 1, 0.3, 1));
  for (const std::size_t a : {fade, grow, rise}) {
    ui.animation(a)->set_on_finished(anim::remove_animation_action(ui, a));
    ui.play(a);
  }
}

}  // namespace

std::optional<Instance> reload_profile(std::string_view id) { return app::find_profile(app::data_root(), id); }

namespace {

// The dialog over the window's content, from the records read.
void open_card(Ui& ui, const Records& records, const app::UiAction& on_changed) {
  // Order matters throughout: the page's controls come first, then the closer that points to the
  // page, then the sections whose rows use both. The finished tree is added to the window only
  // near the end.
  const app::AppPtr owner = app::app();
  const Instance& profile = records.profile;
  const NodeId host = owner->shell_handles().window_root;

  auto page = std::make_shared<Page>();
  page->profile = profile;
  const NodeId memory = memory_section(ui, page, records);
  page->performance = ui.check_box("");
  page->distant_horizons = ui.check_box("");
  ui.set_selected(page->performance, records.performance);
  ui.set_selected(page->distant_horizons, records.distant_horizons);
  // memory_section() and the lines above must have filled all five handles by now. The boxes share
  // one handler, which reads the state of the controls again instead of being told which box
  // changed.
  for (const NodeId box : {page->automatic, page->reserve, page->low_memory, page->performance, page->distant_horizons}) {
    on_action(ui, box, [page](Ui& u) { on_check(u, page); });
  }

  const NodeId backdrop = ui.stack_pane({});
  ui.add_class(backdrop, "modal-backdrop");
  // The closer is shared while still incomplete: its card is set further down, once the frame
  // exists. Handlers made in between hold the same object, so they see the card when they run.
  auto closer = std::make_shared<Closer>();
  closer->page = page;
  closer->backdrop = backdrop;

  const NodeId general = ui.vbox({}, 4);
  general_section(ui, general, records, closer, on_changed, host);
  const NodeId game = ui.vbox({}, 4);
  game_section(ui, game, page, records);

  // Sidebar.
  const NodeId name = text_label(ui, "ps-name", profile.name.value_or(""));
  const NodeId sub = text_label(ui, "ps-hint", "Fabric \u00b7 " + profile.mc_version.value_or(""));
  const NodeId names = ui.vbox({name, sub}, 1);
  ui.set_min_width(names, 0);
  const NodeId header = ui.hbox({widgets::profile_icon(ui, profile, 42), names}, 11);
  ui.set_alignment(header, Pos::CenterLeft);
  ui.set_padding(header, {0, 0, 20, 8});
  const NodeId sidebar = ui.vbox({header}, 3);
  // Equal minimum, preferred and maximum widths keep the sidebar from shrinking or growing with
  // the card. In a card 940 wide that leaves 704 for the content.
  for (const auto set : {&Ui::set_min_width, &Ui::set_pref_width, &Ui::set_max_width}) (ui.*set)(sidebar, kSidebarWidth);
  ui.set_padding(sidebar, {22, 14, 22, 14});
  ui.add_class(sidebar, "ps-sidebar");
  Sections sections{};
  sections.nodes = {general, game, memory};
  for (std::size_t i = 0; i < kSections.size(); ++i) {
    sections.buttons[i] = nav_button(ui, kSections[i].first, kSections[i].second, "#B9B5BD");
    ui.insert_child(sidebar, Ui::kEnd, sections.buttons[i]);
  }
  const NodeId spacer = ui.region();
  // The empty region takes the free height, which pushes the delete button to the bottom, away
  // from the section buttons.
  ui.set_vgrow(spacer, kGrowAlways);
  ui.insert_child(sidebar, Ui::kEnd, spacer);
  const NodeId remove = nav_button(ui, "Delete profile", "trash", "#FF6B70");
  ui.add_class(remove, "ps-nav-danger");
  on_action(ui, remove, row_action(closer, [profile](Ui& u) { app::confirm_delete_profile(u, profile); }));
  ui.insert_child(sidebar, Ui::kEnd, remove);
  // Marks the first button by hand to match the section left visible below. select_section() would
  // also play the section's entrance, on top of the dialog's own.
  ui.add_class(sections.buttons[0], "ps-nav-on");

  // Content area.
  sections.title = text_label(ui, "t-title-sm", kSections[0].first);
  ui.set_padding(sections.title, {0, 0, 0, 12});
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, kGrowAlways);
  const NodeId close_button = ui.button("");
  ui.set_graphic(close_button, ui.icon("close", colour("#E4E4E8"), 14, 2.4));
  ui.add_class(close_button, "icon-button");
  ui.add_class(close_button, "icon-button-flat");
  on_action(ui, close_button, [closer](Ui& u) { close(u, closer); });
  const NodeId top = ui.hbox({sections.title, gap, close_button}, 12);
  ui.set_alignment(top, Pos::CenterLeft);
  // All three sections stay in the tree and are only shown or hidden. Their controls therefore
  // keep their values, and save() can read them whichever section is open.
  const NodeId stack = ui.stack_pane({general, game, memory});
  for (std::size_t k = 0; k < sections.nodes.size(); ++k) {
    ui.set_child_alignment(sections.nodes[k], Pos::TopLeft);
    // Together with the top left alignment this keeps a short section at its own height at the
    // top, instead of stretched to the tallest one.
    ui.set_max_height(sections.nodes[k], kUsePref);
    if (k > 0) ui.set_visible(sections.nodes[k], false);
  }
  sections.scroll = ui.scroll_pane(stack);
  ui.add_class(sections.scroll, "scroll-pane");
  ui.set_fit_to_width(sections.scroll);
  ui.set_hbar_policy(sections.scroll);
  ui.set_vgrow(sections.scroll, kGrowAlways);
  for (std::size_t i = 0; i < sections.buttons.size(); ++i) {
    // Copies sections into the handler, so its buttons, nodes, title and scroll pane must all be
    // set before this loop.
    on_action(ui, sections.buttons[i], [sections, i](Ui& u) { select_section(u, sections, i); });
  }
  const NodeId content = ui.vbox({top, sections.scroll}, 14);
  ui.set_padding(content, {18, 18, 18, 18});
  ui.set_hgrow(content, kGrowAlways);
  ui.set_min_width(content, 0);

  const NodeId card = ui.hbox({sidebar, content}, 0);
  ui.set_style(card, kCardStyle);
  const NodeId shadow = ui.region();
  ui.set_style(shadow, kShadowStyle);
  const NodeId framed = ui.stack_pane({shadow, card});
  // Holds the frame to the card's size. The shadow plate fills the frame, so a stretched frame
  // would spread the plate over the backdrop.
  ui.set_max_size(framed, kUsePref, kUsePref);
  for (const std::uint8_t kind : {dori_ui::event::kWidthChanged, dori_ui::event::kHeightChanged}) {
    ui.on(backdrop, kind, [card, backdrop](Ui& u, NodeId) { fit_card(u, card, backdrop); });
  }
  // The backdrop is not in the window yet and has no size, so the first fit measures the host.
  // From then on the two handlers above follow the backdrop's own size.
  fit_card(ui, card, host);
  // The frame, not the bare card, is what close() animates, so the shadow shrinks and sinks
  // together with the card.
  closer->card = framed;
  ui.insert_child(backdrop, Ui::kEnd, framed);
  ui.set_child_alignment(framed, Pos::Center);
  ui.add_event_handler(backdrop, dori_ui::event::EventType::KeyPressed,
                       [closer](Ui& u, dori_ui::event::InputEvent& e) {
                         if (e.key != dori_ui::event::key::kEscape) return;
                         e.consumed = true;
                         close(u, closer);
                       });
  ui.add_event_handler(backdrop, dori_ui::event::EventType::Clicked,
                       [closer, backdrop](Ui& u, dori_ui::event::InputEvent& e) {
                         // Clicks inside the card arrive here as well, but with another target.
                         // Only a click on the bare backdrop closes the dialog.
                         if (e.target == backdrop) close(u, closer);
                       });
  ui.insert_child(host, Ui::kEnd, backdrop);
  // Moves the focus into the dialog, so that key presses come through the backdrop and its Escape
  // handler rather than going to the page underneath.
  ui.focus(close_button);
  // A scripted run gets the finished dialog at once: no entrance, and the shadow is never hidden.
  // close() skips its animation in the same case.
  if (owner->scripted()) return;
  play_entrance(ui, backdrop, framed);
  // The shadow's picture (a blur as large as the card) is made from the
  // entrance's next frame on: this one holds the card's build and the page
  // under it kept as still pixels, and shows the dialog barely, if at all (a
  // window's first step of an animation just played is none).
  ui.set_opacity(shadow, 0);
  anim::after_painted(ui, [shadow](Ui& u) {
    // The dialog may have been closed and destroyed before this runs, so the node is checked
    // first.
    if (u.live(shadow)) u.set_opacity(shadow, 1);
  });
}

}  // namespace

void show(Ui& ui, const Instance& given, app::UiAction on_changed) {
  // on_changed is handed through to the version change card only; an ordinary save of the settings
  // does not call it.
  const app::AppPtr owner = app::app();
  // The profile's files are read on a worker; the dialog opens with them.
  widgets::background(
      ui,
      [env = owner->env(), given, settings = app::load_launcher_settings(owner->env().data_dir)] {
        return read_records(env, given, settings);
      },
      [on_changed = std::move(on_changed)](Ui& u, const Records& records) {
        // The shell can be gone by the time the records arrive, and open_card() takes the window
        // root from it.
        if (app::app()->has_shell()) open_card(u, records, on_changed);
      });
}

void show_from_library(Ui& ui, const Instance& profile) {
  // From the library, a changed version leads back to the library page instead of to the profile's
  // own page.
  show(ui, profile, std::make_shared<const std::function<void(Ui&)>>([](Ui& u) { app::app()->navigate(u, "library"); }));
}

NodeId row(Ui& ui, NodeId section, std::string_view icon, std::string_view title, std::string_view hint,
           const std::vector<NodeId>& controls) {
  // Lays out icon, texts and controls from left to right. The texts take the spare width, so the
  // controls line up at the right edge, and their minimum width of 0 lets a long hint wrap instead
  // of pushing the controls out.
  const NodeId box = ui.stack_pane({ui.icon(icon, colour("#D9D6DC"), 17, 1.9)});
  ui.add_class(box, "ps-icon");
  ui.set_max_height(box, kUsePref);
  const NodeId heading = text_label(ui, "ps-label", title);
  const NodeId sub = text_label(ui, "ps-hint", hint);
  ui.set_wrap_text(sub, true);
  const NodeId texts = ui.vbox({heading, sub}, 2);
  ui.set_min_width(texts, 0);
  ui.set_hgrow(texts, kGrowAlways);
  std::vector<NodeId> children{box, texts};
  children.insert(children.end(), controls.begin(), controls.end());
  const NodeId r = ui.hbox(children, 14);
  ui.set_alignment(r, Pos::CenterLeft);
  ui.add_class(r, "ps-row");
  ui.insert_child(section, Ui::kEnd, r);
  return r;
}

void row_tooltip(Ui& ui, NodeId node, std::string_view text) {
  dori_ui::ui::Tooltip tip = dori_ui::ui::Tooltip::make(std::string(text));
  tip.style = std::make_shared<const std::string>("-fx-max-width: 360px;");
  tip.wrap_text = true;
  ui.set_tooltip(node, std::move(tip));
}

NodeId tile(Ui& ui, std::string_view icon, std::string_view text) {
  const NodeId b = ui.button(text);
  ui.set_classes(b, {"button", "ps-tile", "no-motion"});
  ui.set_graphic(b, ui.icon(icon, colour("#E4E4E8"), 20, 1.9));
  ui.set_content_display(b, dori_ui::css::ContentDisplay::Top);
  ui.set_graphic_text_gap(b, 9);
  ui.set_min_width(b, 0);
  // A preferred width of 1 with equal growth gives the tiles equal widths whatever their text.
  // Five tiles in a section 640 wide lose 24 to padding and 40 to gaps, so each gets 576 / 5 =
  // 115.2.
  ui.set_pref_width(b, 1);
  ui.set_max_width(b, kUnbounded);
  ui.set_hgrow(b, kGrowAlways);
  return b;
}

std::optional<std::pair<double, double>> card_size(double width, double height) {
  // Written as a negated test so that a NaN is turned down along with zero and negative sizes. A
  // node that has not been laid out yet thus gives no size.
  if (!(width > 0 && height > 0)) return std::nullopt;
  // Leaves 60 of the window free in each direction, up to a fixed limit. A window of 1280 x 720
  // gives 940 x 650, and one of 800 x 600 gives 740 x 540.
  return std::pair{std::min(width - 60, 940.0), std::min(height - 60, 650.0)};
}

void fit_card(Ui& ui, NodeId card, NodeId reference) {
  if (!ui.live(card) || !ui.live(reference)) return;
  const dori_ui::ui::Bounds box = ui.bounds_in_local(reference);
  const auto size = card_size(box.width, box.height);
  // Without a usable reference size the card keeps the one it has.
  if (!size) return;
  ui.set_pref_size(card, size->first, size->second);
  ui.set_max_size(card, size->first, size->second);
}

void close(Ui& ui, const CloserPtr& closer) {
  // The closing flag is set before anything else happens, so a second Escape or click during the
  // leaving animation neither saves again nor starts another fade.
  if (!ui.live(closer->backdrop) || *closer->closing) return;
  *closer->closing = true;
  // Has to come before any path that destroys the backdrop, because save() reads the values
  // straight from the controls inside it.
  save(ui, closer->page);
  const NodeId backdrop = closer->backdrop;
  if (app::app()->scripted() || !closer->card) {
    ui.destroy(backdrop);
    return;
  }
  const NodeId card = *closer->card;
  const std::size_t shrink = ui.scale_to(card, {}, {0.965, 0.965}, 150);
  const std::size_t sink = ui.translate_to(card, {}, {std::nullopt, 10.0}, 150);
  for (const std::size_t a : {shrink, sink}) ui.animation(a)->set_interpolator(anim::Interpolator::ease_in());
  const std::size_t fade = ui.fade(backdrop, std::nullopt, 0, 150);
  for (const std::size_t a : {shrink, sink}) ui.animation(a)->set_on_finished(anim::remove_animation_action(ui, a));
  // The fade's end takes the whole dialog down with its backdrop. The node is checked because
  // something else may have destroyed it during those 150.
  ui.animation(fade)->set_on_finished(anim::make_action([backdrop, fade](Ui& u) {
    u.remove_animation(fade);
    if (u.live(backdrop)) u.destroy(backdrop);
  }));
  for (const std::size_t a : {shrink, sink, fade}) ui.play(a);
}

void open_folder(Ui& ui, std::string_view profile_id, bool logs) {
  const std::string id(profile_id);
  // The id becomes part of a path, so it is checked before any path is built from it. A bad id
  // ends in an alert and no folder is touched.
  if (!dori_core::instance::is_valid_id(id)) {
    app::show_alert(ui, 4, "Couldn't open folder", std::nullopt, "\"" + id + "\" is not a usable profile id");
    return;
  }
  const fs::path root = app::data_root();
  const fs::path folder = logs ? dori_core::instance::logs_dir(root, id) : dori_core::instance::dir(root, id);
  widgets::open_made_folder(ui, folder, [](Ui& u, const std::string& reason) {
    app::show_alert(u, 4, "Couldn't open folder", std::nullopt, reason);
  });
}

// Shares the margin of 60 with card_size() but has its own limit: a host 900 high gives 640, one
// 600 high gives 540.
double version_card_max_height(double anchor_height) { return std::min(anchor_height - 60, 640.0); }

void open_version_change(Ui& ui, const Instance& profile, app::UiAction on_changed, NodeId host) {
  const NodeId card = ui.vbox({}, 14);
  for (const char* cls : {"glass-panel", "modal-card", "migrate-card"}) ui.add_class(card, cls);
  ui.set_pref_width(card, 620);
  ui.set_max_width(card, 620);
  const auto keep_height = [card, host](Ui& u) {
    const double height = u.live(host) ? u.bounds_in_local(host).height : 0;
    const double limit = version_card_max_height(height);
    const dori_ui::node::Node* n = u.node(card);
    // Acts only when the limit really changes, so a height event that leaves it at 640 does not
    // ask for another layout.
    if (n && n->max_height != limit) {
      u.set_max_height(card, limit);
      u.request_layout(card);
    }
  };
  // This handler sits on the host, which outlives the card. Its id is kept so that close_card can
  // remove it, or handlers would pile up with each opened card.
  const std::uint64_t follow = ui.on(host, dori_ui::event::kHeightChanged, [keep_height](Ui& u, NodeId) { keep_height(u); });
  keep_height(ui);
  const NodeId backdrop = ui.stack_pane({card});
  ui.add_class(backdrop, "modal-backdrop");
  const auto close_card = [backdrop, host, follow](Ui& u) {
    if (!u.live(backdrop)) return;
    u.remove_handlers(host, follow);
    const std::size_t fade = u.fade(backdrop, std::nullopt, 0, 160);
    u.animation(fade)->set_on_finished(anim::make_action([backdrop, fade](Ui& v) {
      v.remove_animation(fade);
      if (v.live(backdrop)) v.destroy(backdrop);
    }));
    u.play(fade);
  };
  // The state is shared between the backdrop's click handler and the card's screens, so the
  // handler sees the current busy value at the time of the click.
  const auto state = std::make_shared<version_migration::State>(
      version_migration::State{profile, close_card, std::move(on_changed), card, false});
  // While the card checks or moves the profile, only its own buttons close it.
  ui.add_event_handler(backdrop, dori_ui::event::EventType::Clicked,
                       [backdrop, close_card, state](Ui& u, dori_ui::event::InputEvent& e) {
                         if (e.target == backdrop && !state->busy) close_card(u);
                       });
  ui.insert_child(host, Ui::kEnd, backdrop);
  // The card takes the keys from the page under it: Enter presses a
  // screen's default button, Escape its cancel (none while it works), Tab
  // stays on the card. Each screen puts the focus on it.
  dori_ui::dialog::install_form_keys(ui, backdrop);
  if (!app::app()->scripted()) {
    const std::size_t fade = ui.fade(backdrop, 0.0, 1.0, 180);
    const std::size_t grow = ui.scale_to(card, {0.96, 0.96}, {1.0, 1.0}, 260);
    ui.animation(grow)->set_interpolator(anim::Interpolator::spline_of(0.16, 1, 0.3, 1));
    for (const std::size_t a : {fade, grow}) {
      ui.animation(a)->set_on_finished(anim::remove_animation_action(ui, a));
      ui.play(a);
    }
  }
  // Comes last because the screen puts the focus on the card, which by now is in the window with
  // its keys installed.
  version_migration::show(ui, state);
}

}  // namespace dori_launcher::screens::instance_settings
