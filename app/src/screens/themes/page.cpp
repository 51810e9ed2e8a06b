/*
 * Builds the themes page from three columns: the list of themes, the editor of the current one and
 * a live preview. show() reads the current theme and the stored records and makes its nodes anew
 * each time. Handlers that edit a theme therefore change the state first and then call rebuild(),
 * which puts a fresh page in place. reopen() shows the page too, then asks the records to refresh,
 * with rebuild_if_shown() as the callback. A rename by loss of focus has to wait for the press
 * under way, since rebuilding at once would take away the pressed node.
 */
#include "dori/launcher/screens/themes/page.hpp"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "dori/launcher/screens/themes/codes.hpp"
#include "dori/launcher/screens/themes/color_picker.hpp"
#include "dori/launcher/screens/themes/editor.hpp"
#include "dori/launcher/screens/themes/preview.hpp"
#include "dori/launcher/screens/themes/records.hpp"
#include "dori/launcher/screens/themes/themes.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/launcher/widgets/field_draft.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "style_text.hpp"

namespace dori_launcher::screens::dori_color_picker {

namespace theme = dori_core::theme;
using dori_ui::css::Pos;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

constexpr auto kAlways = static_cast<std::uint8_t>(dori_ui::css::Priority::Always);
// Plain RGB without alpha. accent_section compares these with the masked accent and adds the
// opaque alpha when a dot is clicked.
constexpr std::uint32_t kPresets[] = {0xE0262E, 0xFF7A3D, 0xF7C04A, 0x22C17A, 0x2EC4B6,
                                      0x4F7DFF, 0x8B6CFF, 0xF05AA8, 0xE6E6E6};
struct Corner {
  const char* text;
  std::int32_t radius;
};
constexpr Corner kCorners[] = {{"Sharp", kSharpCorners}, {"Soft", kSoftCorners}, {"Round", kRoundCorners}};

NodeId label(Ui& ui, std::string_view cls, std::string_view text) { return widgets::text_label(ui, cls, text); }

std::string hex6(std::int32_t argb) { return style_text::hex6(static_cast<std::uint32_t>(argb)); }

NodeId grown(Ui& ui, NodeId node) {
  ui.set_hgrow(node, kAlways);
  return node;
}

NodeId icon_button(Ui& ui, std::string_view text, std::string_view icon, const char* colour, double size,
                   double stroke) {
  const NodeId button = ui.button(text);
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse(colour), size, stroke));
  return button;
}

// A frosted column around the child, which grows to its height.
NodeId glass_box(Ui& ui, NodeId child) {
  ui.set_vgrow(child, kAlways);
  const NodeId box = ui.vbox({child}, 0);
  ui.add_class(box, "glass-panel");
  ui.set_padding(box, {18, 18, 18, 18});
  dori_ui::glass::glass_panel(ui, box, 16);
  return box;
}

// Applies the change and rebuilds at once, inside the calling event. The order matters: show()
// reads the current theme, so a rebuild before the change would draw the old one.
void change_later(Ui& ui, ThemeChange change) {
  change_theme(ui, change);
  rebuild(ui);
}

// A colour field in the editor's look: no name, a 40 x 24 swatch.
NodeId editor_color_field(Ui& ui, std::int32_t argb, std::function<void(Ui&, std::uint32_t)> picked) {
  // Unsigned, so that the shifts below bring in zeros and not copies of the sign bit, which is set
  // in an opaque colour.
  const auto c = static_cast<std::uint32_t>(argb);
  const NodeId field =
      color_field(ui, {(c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1.0});
  ui.add_class(field, "button");
  ui.add_class(field, "swatch-picker");
  ui.set_style(field, "-fx-color-label-visible: false;");
  ui.set_min_size(field, 0, 0);
  // Negative infinity as a maximum stands for the preferred size, so the field doesn't stretch
  // with its row.
  const double use_pref = -std::numeric_limits<double>::infinity();
  ui.set_max_size(field, use_pref, use_pref);
  // The parts inside the field are found by style class. If one isn't there, its step is skipped
  // and the field keeps its usual look.
  if (const auto names = ui.lookup_all(field, ".color-picker-label"); !names.empty()) ui.set_text(names.front(), "");
  if (const auto rects = ui.lookup_all(field, ".picker-color-rect"); !rects.empty()) {
    ui.set_size(rects.front(), 40, 24);
  }
  ui.set_tooltip(field, dori_ui::ui::Tooltip::make("Any colour"));
  // The alpha of the picked colour is dropped: what reaches `picked` is opaque, whatever the field
  // reports.
  add_listener(ui, field, [picked = std::move(picked)](Ui& u, const dori_ui::color::Color& colour) {
    picked(u, 0xFF000000u | packed_rgb(colour.red, colour.green, colour.blue));
  });
  return field;
}

// Lists the built-in themes first, then the own ones, then the two buttons. Only rows of own
// themes are built with a delete button.
NodeId list_column(Ui& ui) {
  const NodeId title = label(ui, "page-title", "Themes");
  widgets::set_margin(ui, title, 0, 0, 12, 0);
  const NodeId list = ui.vbox({title, label(ui, "popover-section", "BUILT-IN")}, 2);
  for (const theme::LauncherTheme& t : theme::builtin_themes()) ui.insert_child(list, Ui::kEnd, theme_row(ui, t, false));
  ui.insert_child(list, Ui::kEnd, label(ui, "popover-section", "YOURS"));
  const std::vector<theme::LauncherTheme>& own = records::shown(ui).own;
  for (const theme::LauncherTheme& t : own) ui.insert_child(list, Ui::kEnd, theme_row(ui, t, true));
  if (own.empty()) {
    const NodeId none = widgets::text_label(ui, "t-muted", "None yet - change anything to make one.", true);
    ui.set_padding(none, {2, 10, 6, 10});
    ui.insert_child(list, Ui::kEnd, none);
  }
  const NodeId add = icon_button(ui, "New theme", "plus", "#A9A9B3", 14, 2.2);
  ui.add_class(add, "dashed-tile");
  // Lets the button fill the column's width; the import button below gets the same.
  ui.set_max_width(add, std::numeric_limits<double>::max());
  widgets::set_margin(ui, add, 8, 0, 0, 0);
  widgets::on_action(ui, add, [](Ui& u) { new_theme(u); });
  // An empty region that takes the spare height, which pushes the import button to the foot of the
  // column.
  const NodeId push = ui.region();
  ui.set_vgrow(push, kAlways);
  const NodeId import = icon_button(ui, "Import theme code", "download", "#E4E4E8", 14, 1.9);
  ui.set_max_width(import, std::numeric_limits<double>::max());
  widgets::on_action(ui, import, [import](Ui& u) { import_theme_code(u, import); });
  for (const NodeId n : {add, push, import}) ui.insert_child(list, Ui::kEnd, n);
  ui.set_min_width(list, 220);
  ui.set_pref_width(list, 230);
  return glass_column(ui, list, 250);
}

// Set by a rename on Enter: the name field of the build after it takes the
// focus, as the old one had it.
thread_local bool t_focus_name = false;

// Runs `then` in a task once the press under way has ended, after its
// release and click: the node pressed lives to take them. Without a press,
// in a task after the current event.
void after_press(Ui& ui, std::function<void(Ui&)> then) {
  // The name given to the task on both paths, whether it is posted now or after the release.
  constexpr const char* kTask = "dori_launcher::screens::dori_color_picker::after_press::{{closure}}";
  const dori_ui::ui::PointerState& pointer = ui.pointer();
  std::optional<NodeId> top = pointer.press_held ? pointer.pressed : std::nullopt;
  while (top && ui.node(*top) && ui.node(*top)->parent) top = ui.node(*top)->parent;
  // No press is held, or its node has gone, so there is no release to wait for.
  if (!top || !ui.live(*top)) {
    ui.post_task(std::move(then), kTask);
    return;
  }
  // A filter of the pressed node's topmost ancestor: the release reaches it
  // before any other handler could stop it.
  auto id = std::make_shared<std::uint64_t>(0);
  *id = ui.add_event_handler(
      *top, EventType::Released,
      [id, top = *top, then = std::move(then)](Ui& u, InputEvent&) {
        // Runs for one release only, then takes itself off. The handler's id is known only after
        // it has been added, when the lambda already exists, so both share it through the pointer.
        u.remove_event_handler(top, *id);
        // Posted and not called here, because the click that belongs to this release is still to
        // come and needs its node.
        u.post_task(then, kTask);
      },
      true);
}

// A built-in theme shows its name as plain text, since it can't be renamed; an own theme gets a
// field. Enter and loss of focus both lead to rename_theme, but only Enter rebuilds at once.
NodeId header(Ui& ui, const theme::LauncherTheme& current) {
  // Reads and clears the flag in one step, ahead of the built-in branch, so a request for focus
  // never outlives the build that follows it.
  const bool focus = std::exchange(t_focus_name, false);
  if (is_builtin_name(current.name)) {
    return ui.vbox({label(ui, "t-title-sm", current.name),
                    label(ui, "t-muted", "Built-in. Change anything to get your own copy.")},
                   4);
  }
  const NodeId field = ui.text_field(current.name, false, "text-field", "TextField");
  ui.set_event_handler(field, EventType::Action, [field](Ui& u, InputEvent&) {
    // On a refused name rename_theme has already put the old text back, so the page can stay as it
    // is.
    if (!rename_theme(u, field)) return;
    // Has to be set before rebuild(), which runs header() again and uses the flag up there.
    t_focus_name = true;
    rebuild(u);
  });
  ui.on(field, dori_ui::event::kFocusChanged, [](Ui& u, NodeId f) {
    const dori_ui::node::Node* n = u.node(f);
    // Acts only on a loss of focus, and only while the field is in a window. A field that a
    // rebuild has taken out of the page must not start a rename.
    if (!n || (n->state & dori_ui::node::kFocused) != 0 || !u.window_of(f)) return;
    if (!rename_theme(u, f)) return;
    // A press took the focus: a rebuild now would take away the node
    // pressed, and its click with it. The page shows the new name after
    // the click, unless the click built it again already.
    after_press(u, [page = app::app()->state().borrow()->last_page](Ui& later) {
      // The comparison also fails when the click led to a different page, so the late rebuild
      // doesn't pull the user back here.
      if (app::app()->state().borrow()->last_page == page) rebuild(later);
    });
  });
  if (focus) widgets::focus_when_shown(ui, field);
  return section(ui, "NAME", field, std::nullopt);
}

NodeId accent_section(Ui& ui, const theme::LauncherTheme& current) {
  // Without the alpha byte a stored 0xFFE0262E equals the preset 0xE0262E and its dot gets the
  // ring. An accent that matches no preset leaves all dots with the thin border.
  const std::uint32_t accent = static_cast<std::uint32_t>(current.accent_start) & 0xFFFFFFu;
  const NodeId swatches = ui.flow_pane({}, 10, 10);
  for (const std::uint32_t preset : kPresets) {
    const NodeId dot = ui.stack_pane({});
    ui.set_min_size(dot, 32, 32);
    ui.set_max_size(dot, 32, 32);
    ui.add_class(dot, "motion-card");
    ui.set_style(dot, style_text::fill("-fx-background-color: {}; -fx-background-radius: 99; -fx-cursor: hand; "
                                  "-fx-border-radius: 99;{}", {style_text::hex6(preset),
                                  preset == accent ? " -fx-border-color: -dori-text; -fx-border-width: 2; "
                                                     "-fx-border-insets: -4;"
                                                   : " -fx-border-color: rgba(255,255,255,0.18);"}));
    widgets::on_click(ui, dot, [preset](Ui& u) { change_later(u, set_accent{0xFF000000u | preset}); });
    ui.insert_child(swatches, Ui::kEnd, dot);
  }
  // The last swatch starts at the current accent and takes any colour, so it also covers accents
  // outside the presets.
  ui.insert_child(swatches, Ui::kEnd, editor_color_field(ui, current.accent_start, [](Ui& u, std::uint32_t argb) {
                    change_later(u, set_accent{argb});
                  }));
  return section(ui, "ACCENT", swatches, hex6(current.accent_start));
}

NodeId text_section(Ui& ui, const theme::LauncherTheme& current) {
  const NodeId field = editor_color_field(ui, current.text, [](Ui& u, std::uint32_t argb) {
    change_later(u, set_text_color{argb});
  });
  const NodeId row =
      ui.hbox({field, ui.vbox({label(ui, "t-body", "Text colour"), label(ui, "t-mono", hex6(current.text))}, 1)}, 10);
  ui.set_alignment(row, Pos::CenterLeft);
  return section(ui, "TEXT", row, std::nullopt);
}

// A slider with its value label; `text` writes the label, `released` runs
// when the pointer lets go.
NodeId slider_row(Ui& ui, double min, double max, double value, std::string (*text)(double),
                  void (*released)(Ui&, NodeId)) {
  const NodeId slider = grown(ui, ui.slider(min, max, value));
  const NodeId shown = label(ui, "t-mono", text(value));
  // While the value moves, only the label follows. The edit itself waits for the release, because
  // `released` rebuilds the page, and doing that during a drag would replace the slider under the
  // pointer.
  ui.on(slider, dori_ui::event::kValueChanged,
        [shown, text](Ui& u, NodeId s) { u.set_text(shown, text(u.slider_value(s))); });
  ui.set_event_handler(slider, EventType::Released, [slider, released](Ui& u, InputEvent&) { released(u, slider); });
  const NodeId row = ui.hbox({slider, shown}, 12);
  ui.set_alignment(row, Pos::CenterLeft);
  return row;
}

NodeId corners_section(Ui& ui, const theme::LauncherTheme& current) {
  const NodeId bar = ui.hbox({}, 2);
  ui.add_class(bar, "segment-bar");
  // Keeps the bar as wide as its buttons, where it would otherwise stretch over the column.
  ui.set_max_width(bar, -std::numeric_limits<double>::infinity());
  for (const Corner& corner : kCorners) {
    const NodeId button = ui.button(corner.text);
    ui.add_class(button, "segmented-button");
    // Marks a button when the theme's radius is within 2 of its own, so a radius of 12 would mark
    // one standing for 10 to 14. The 64-bit difference can't overflow, whatever radius the theme
    // holds.
    if (std::abs(static_cast<std::int64_t>(current.corner_radius) - corner.radius) <= 2) {
      ui.add_class(button, "segmented-button-active");
    }
    // A copy for the handler, which runs long after this pass of the loop.
    const std::int32_t radius = corner.radius;
    widgets::on_action(ui, button, [radius](Ui& u) { change_later(u, set_corner_radius{radius}); });
    ui.insert_child(bar, Ui::kEnd, button);
  }
  return section(ui, "CORNERS", bar, std::to_string(current.corner_radius) + " px");
}

// The glass darkness comes in beside the theme because it is stored in the launcher settings and
// not in a theme. Its slider starts at the position that glass_slider_value works out, and
// save_glass_darkness converts back on release.
NodeId editor_column(Ui& ui, const theme::LauncherTheme& current, double glass_darkness) {
  const NodeId note = widgets::text_label(
      ui, "t-muted",
      "How dark the panels are over the picture behind them. The picture itself is chosen in Settings > Appearance.",
      true);
  const NodeId copy = icon_button(ui, "Copy theme code", "share", "#E4E4E8", 15, 1.9);
  widgets::on_action(ui, copy, [copy](Ui& u) { copy_theme_code(u, copy); });
  const NodeId editor = ui.vbox(
      {header(ui, current), accent_section(ui, current), text_section(ui, current),
       section(ui, "GLASS",
               slider_row(ui, 0, 1, glass_slider_value(glass_darkness), &glass_label_text, &save_glass_darkness),
               std::nullopt),
       note, corners_section(ui, current),
       section(ui, "ANIMATION SPEED",
               slider_row(ui, kSlowestSpeed, kFastestSpeed, current.animation_speed, &speed_label_text,
                          [](Ui& u, NodeId s) { change_later(u, set_animation_speed::from_slider(u, s)); }),
               std::nullopt),
       copy},
      22);
  // The bounds of the content, the scroll pane and the column are set separately, each with its
  // own width.
  ui.set_min_width(editor, 340);
  ui.set_pref_width(editor, 380);
  ui.set_max_width(editor, 400);
  const NodeId scroll = ui.scroll_pane(editor);
  ui.set_min_width(scroll, 360);
  ui.set_pref_width(scroll, 400);
  ui.set_max_width(scroll, 420);
  ui.set_hbar_policy(scroll);
  // The editor takes the viewport's width, so its hints stay inside the column.
  ui.set_fit_to_width(scroll);
  return glass_column(ui, scroll, 400);
}

}  // namespace

NodeId show(Ui& ui) {
  const theme::LauncherTheme current = app::app()->theme();
  // Read once, so that the slider and the preview show the same darkness within one build.
  const double glass = records::shown(ui).glass_darkness;
  const NodeId preview = theme_preview(ui, current, glass);
  const NodeId preview_column = glass_box(ui, preview);
  // The preview takes the width left over, as the list and the editor sit in columns of fixed
  // width.
  ui.set_hgrow(preview_column, kAlways);
  const NodeId root = ui.hbox({list_column(ui), editor_column(ui, current, glass), preview_column}, 16);
  ui.add_class(root, "page");
  // rebuild_if_shown() knows the page by this class. Without it, refreshed records would never
  // reach the screen.
  ui.add_class(root, "themes-page");
  return root;
}

namespace {

// Shared by reopen() and rebuild(): it registers reopen as the page function and then sets the new
// content, without asking for a refresh.
void show_again(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&reopen);
  app->set_content(ui, show(ui));
}

}  // namespace

// Shows what the records hold now, so the page doesn't wait for the refresh. The callback ends in
// rebuild(), which skips the refresh, so one refresh doesn't ask for the next.
void reopen(const app::AppPtr& app, Ui& ui) {
  show_again(app, ui);
  records::refresh(ui, &rebuild_if_shown);
}

void rebuild(Ui& ui) { show_again(app::app(), ui); }

void rebuild_if_shown(Ui& ui) {
  const app::AppPtr a = app::app();
  const std::optional<NodeId> page = a->state().borrow()->last_page;
  // The refresh may report back after the user has moved on. The page must exist, its node must
  // still be there and it must be the themes page, or nothing happens.
  if (page && ui.node(*page) && ui.has_class(*page, "themes-page")) rebuild(ui);
}

NodeId theme_row(Ui& ui, const theme::LauncherTheme& t, bool own) {
  // Themes are told apart by name, which is why a rename refuses a name that is already in use.
  const bool active = t.name == app::app()->theme().name;
  const NodeId second = color_dot(ui, static_cast<std::uint32_t>(t.accent_start));
  // Moves the accent dot 6 px left, over the edge of the 18 px background dot beside it.
  ui.set_translate_x(second, -6);
  const NodeId dots = ui.hbox({color_dot(ui, static_cast<std::uint32_t>(t.background)), second}, 0);
  const NodeId name = label(ui, "t-strong", t.name);
  ui.set_style(name, active ? "-fx-font-family: 'Geist SemiBold';" : "-fx-font-family: 'Geist Medium';");
  // The growing region at the end pushes the delete button, if there is one, to the right edge.
  const NodeId row = ui.hbox({dots, name, grown(ui, ui.region())}, 8);
  ui.set_alignment(row, Pos::CenterLeft);
  ui.add_class(row, "popover-row");
  if (active) ui.add_class(row, "popover-row-active");
  if (own) {
    const NodeId remove = icon_button(ui, "", "trash", "#A9A9B3", 14, 1.9);
    ui.add_class(remove, "icon-button");
    ui.add_class(remove, "icon-button-flat");
    ui.set_min_size(remove, 28, 28);
    ui.set_pref_size(remove, 28, 28);
    ui.set_tooltip(remove, dori_ui::ui::Tooltip::make("Delete theme"));
    // Takes a copy of the name: `t` refers to an entry of the very list that delete_theme edits.
    widgets::on_click(ui, remove, [name = t.name](Ui& u) { delete_theme(u, name); });
    ui.insert_child(row, Ui::kEnd, remove);
  }
  // Holds a copy of the whole theme for the same reason, so the click doesn't depend on the list
  // the row was built from.
  widgets::on_click(ui, row, [t](Ui& u) {
    choose_theme(u, t);
    rebuild(u);
  });
  return row;
}

NodeId section(Ui& ui, std::string_view title, NodeId content, std::optional<std::string_view> hint) {
  const NodeId heading = label(ui, "popover-section", title);
  // Inline, so the list's section padding of the style sheet stays out.
  ui.set_style(heading, "-fx-padding: 0;");
  const NodeId row = ui.hbox({heading}, 0);
  // With a hint, a growing region keeps it at the right edge; without one, the heading stands
  // alone.
  if (hint) {
    ui.insert_child(row, Ui::kEnd, grown(ui, ui.region()));
    ui.insert_child(row, Ui::kEnd, label(ui, "t-mono", *hint));
  }
  return ui.vbox({row, content}, 10);
}

// Setting minimum, preferred and maximum to one value fixes the width, so neither the content nor
// the window changes it.
NodeId glass_column(Ui& ui, NodeId child, double width) {
  const NodeId column = glass_box(ui, child);
  ui.set_min_width(column, width);
  ui.set_pref_width(column, width);
  ui.set_max_width(column, width);
  return column;
}

NodeId color_dot(Ui& ui, std::uint32_t argb) {
  const NodeId dot = ui.stack_pane({});
  ui.set_min_size(dot, 18, 18);
  ui.set_max_size(dot, 18, 18);
  // Forces the colour opaque, so a theme colour stored with a lower alpha still shows as a solid
  // dot.
  ui.set_style(dot, style_text::fill("-fx-background-color: {}; -fx-background-radius: 99; -fx-border-color: "
                                "rgba(255,255,255,0.18); -fx-border-radius: 99;", {theme::rgba_css(argb | 0xFF000000u)}));
  return dot;
}

}  // namespace dori_launcher::screens::dori_color_picker
