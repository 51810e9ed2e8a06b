// The NAME STYLE kind: the name preview panel in the stage's place (the
// player's name above the head, in chat and in the tab list, drawn in the
// style being edited) and the section holding the name-style editor, whose
// changes rewrite the panel's status line.

#include <memory>

#include "dori/launcher/screens/locker/name_preview.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::css::Pos;
using dori_ui::layout::kGrowAlways;
using dori_ui::layout::kUsePref;
using dori_ui::ui::Ui;
namespace editor = name_style_editor;

// Builds two separate node trees that meet in one thread-local node id. The preview panel stores
// the id of its status label there, and the section's refresh callback looks the id up on a change
// and rewrites the label if it is still live. Either tree may be built first, because both call
// load_style before reading the editor and the callback copes with a missing id. The styled names
// are not wired to the editor's widgets: they get a source function that returns the editor's
// current style when called.
constexpr const char* kCaption =
    "-fx-text-fill: -dori-text-3; -fx-font-family: 'Geist'; -fx-font-weight: bold; -fx-font-size: 10px;";

// The preview panel's status line while the panel lives (UI thread).
std::optional<NodeId>& status_line() {
  // Nothing here resets the id when its panel goes away, so a reader has to check that the node is
  // still live. Building another panel overwrites it.
  thread_local std::optional<NodeId> line;
  return line;
}

std::string player_name() {
  const auto account = app::app()->account();
  // No account and an account with an empty name are treated alike, so the previews have some text
  // to draw in both cases.
  return account && !account->username.empty() ? account->username : "Steve";
}

void load_style(Ui& ui) {
  // The panel and the section both come through here, and the check lets the later one skip the
  // load once a style is in.
  if (!editor::loaded()) editor::ensure_loaded(ui);
}

NodeId caption(Ui& ui, std::string_view text) {
  const NodeId label = widgets::classed_label(ui, {"label"}, text);
  ui.set_style(label, kCaption);
  return label;
}

NodeId styled_name(Ui& ui, const std::string& name, double font_size, double width) {
  return name_preview::create(ui, name, current_style_source(), false, font_size, width);
}

NodeId captioned(Ui& ui, NodeId block, std::string_view text) { return ui.vbox({block, caption(ui, text)}, 8); }

NodeId above_head(Ui& ui, const std::string& name) {
  const NodeId plate = ui.stack_pane({styled_name(ui, name, 34, 300)});
  ui.set_padding(plate, {6, 14, 6, 14});
  // Capped at its preferred width, the dark plate hugs the name instead of stretching across the
  // column.
  ui.set_max_width(plate, kUsePref);
  ui.set_style(plate, "-fx-background-color: rgba(0,0,0,0.42); -fx-background-radius: 8;");
  const NodeId block = captioned(ui, plate, "ABOVE YOUR HEAD");
  ui.set_alignment(block, Pos::Center);
  return block;
}

NodeId chat_block(Ui& ui, const std::string& name) {
  // This line is fixed text in a fixed colour, with neither the player's name nor the style
  // source, so edits leave it unchanged.
  const NodeId plain = ui.hbox({editor::mono_label(ui, "<Steve> clean", "#FFFFFF")}, 0);
  ui.set_alignment(plain, Pos::CenterLeft);
  const NodeId lines = ui.vbox({editor::chat_line(ui, "<", name, "> gg, that was close"), plain,
                                editor::chat_line(ui, "<Alex> nice name, ", name, std::nullopt),
                                editor::chat_line(ui, "", name, " joined the game")},
                               4);
  ui.set_padding(lines, {10, 12, 10, 12});
  ui.set_style(lines, "-fx-background-color: rgba(0,0,0,0.45); -fx-background-radius: 8;");
  return captioned(ui, lines, "CHAT");
}

NodeId tab_list(Ui& ui, const std::string& name) {
  const NodeId head = ui.region();
  dori_ui::layout::set_fixed_size(ui, head, 16, 16);
  ui.set_style(head, "-fx-background-color: #6B4A35; -fx-background-radius: 2;");
  // The empty region takes the row's spare width, which pushes the bars to the right edge while
  // the head and the name stay at the left.
  const NodeId push = ui.region();
  ui.set_hgrow(push, kGrowAlways);
  // The escapes are the quarter, half, three-quarter and full block characters, so they read as
  // rising signal bars.
  const NodeId bars = widgets::classed_label(ui, {"label"}, "\u2582\u2584\u2586\u2588");
  ui.set_style(bars, "-fx-text-fill: #3DDC97; -fx-font-size: 11px;");
  const NodeId row = ui.hbox({head, styled_name(ui, name, 15, 200), push, bars}, 8);
  ui.set_alignment(row, Pos::CenterLeft);
  ui.set_padding(row, {5, 10, 5, 8});
  ui.set_style(row, "-fx-background-color: rgba(0,0,0,0.38); -fx-background-radius: 6;");
  return captioned(ui, row, "TAB LIST");
}

}  // namespace

// The function captures nothing and asks the editor on every call, so a holder of an old source
// still gets the latest edit.
name_preview::StyleSource current_style_source() {
  return std::make_shared<const std::function<std::optional<editor::NameStyle>()>>(
      [] { return std::optional(editor::current()); });
}

NodeId name_preview_panel(Ui& ui) {
  load_style(ui);
  const std::string name = player_name();
  const NodeId status = widgets::text_label(ui, "t-muted", editor::status_text(), true);
  // From here on the section's callback writes to this label and no longer to that of an earlier
  // panel.
  status_line() = status;
  const NodeId panel = ui.vbox({caption(ui, "LIVE PREVIEW"), above_head(ui, name), chat_block(ui, name), tab_list(ui, name),
                                status},
                               26);
  ui.set_padding(panel, {28, 26, 28, 26});
  ui.set_max_width(panel, 380);
  const NodeId stage = ui.stack_pane({panel});
  ui.set_alignment(stage, Pos::TopCenter);
  ui.set_min_width(stage, 320);
  ui.set_style(stage,
               "-fx-background-color: radial-gradient(center 50% 30%, radius 60%, #ff2d3c22 0%, transparent 100%), "
               "derive(-dori-background, 3%); -fx-border-color: transparent -dori-hairline transparent "
               "-dori-hairline; -fx-border-width: 0 1 0 1;");
  return stage;
}

NodeId name_style_section(Ui& ui) {
  load_style(ui);
  // Built once; each change of it rewrites the preview panel's status line.
  const editor::Refresh status = std::make_shared<const std::function<void(Ui&)>>([](Ui& u) {
    // The first test covers a section used before any panel was built, the second a panel removed
    // since. In both cases the edit goes on and only the status text is skipped.
    if (status_line() && u.live(*status_line())) u.set_text(*status_line(), editor::status_text());
  });
  const NodeId box = ui.vbox(editor::panel(ui, player_name(), status), 18);

  const NodeId title = widgets::text_label(ui, "t-title-sm", "Name Style");
  const NodeId header = ui.hbox({title}, 8);
  ui.set_alignment(header, Pos::CenterLeft);
  const NodeId section = ui.vbox({header, scroll_of(ui, box)}, 14);
  ui.set_min_width(section, 380);
  ui.set_pref_width(section, 540);
  ui.set_max_width(section, 580);
  ui.set_padding(section, {0, 0, 0, 24});
  return section;
}

}  // namespace dori_launcher::screens::locker::view
