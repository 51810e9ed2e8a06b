// The Customize page's shell: header, the five screen tabs, the preview
// frame that scales the 480 x 270 preview to its width, the caption and the
// settings column; and the delayed save of the Customize document.

#include "dori/launcher/screens/customize/page.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "dori/launcher/screens/customize/cards.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/rows.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/text/embedded_fonts.hpp"
#include "dori/ui/text/font.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::customize {

namespace fs = std::filesystem;
using dori_ui::css::Pos;
using dori_ui::node::Kind;
using dori_ui::node::KindTag;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

// The size the preview is laid out in. It never changes; fitting the frame only scales the
// finished pane.
constexpr double kPaneWidth = 480;
constexpr double kPaneHeight = 270;
// Length in milliseconds of the pause before the document is saved. Restarting it on each change
// turns a run of quick edits into one write.
constexpr double kSaveQuietMs = 220;
// As a maximum width this stands for "the preferred width", so the tab bar hugs its buttons
// instead of filling the row.
constexpr double kBarUsePref = -std::numeric_limits<double>::infinity();

// The views point at string literals in the table below, so they stay valid for the whole run.
struct ScreenTab {
  std::string_view key;
  std::string_view tab;
  std::string_view caption;
};

constexpr std::array<ScreenTab, 5> kScreenTabs = {{
    {"title", "Title screen",
     "The title screen as it looks in the game. Other mods' buttons join the bar in the middle."},
    {"pause", "Pause menu", "Press Esc in a world to see it. The game around the menu stays sharp."},
    {"loading", "Loading screen", "Shown when the game starts and when resource packs reload."},
    {"lists", "Server list",
     "Multiplayer and Singleplayer: the server list and your worlds. Applies the next time you open them."},
    {"glass", "Menus",
     "Every glass menu in the game: R-Shift, Locker, Store, the emote wheel and the HUD's glass style. Applies "
     "while you play."},
}};

// An empty key is not in the table either, which is how screen_tabs recognises that nothing was
// selected yet.
bool is_screen_key(std::string_view key) {
  for (const ScreenTab& s : kScreenTabs) {
    if (s.key == key) return true;
  }
  return false;
}


// The save delay of the thread's pages: one record in the Ui's animation
// list, made by the first page and taken over by every later one, so a
// change on a new page restarts a delay the last page left running and the
// list never grows with page openings. Its finish action writes the
// document of the last page's data folder.
struct SharedSaveDelay {
  // Means something only together with `action`; while that is empty no record has been made on
  // this thread.
  std::size_t index = 0;
  dori_ui::anim::Action action;  // identifies the record in its Ui
  fs::path data_dir;
};

// One per thread and alive beyond any page, which lets the finish action reach it without
// capturing anything.
SharedSaveDelay& shared_save_delay() {
  thread_local SharedSaveDelay delay;
  return delay;
}

std::size_t take_save_delay(Ui& ui, const fs::path& data_dir) {
  SharedSaveDelay& delay = shared_save_delay();
  // Updated even when the record is reused, because the finish action reads the folder when it
  // fires and not when it was made.
  delay.data_dir = data_dir;
  const dori_ui::anim::Animation* record = delay.action ? ui.animation(delay.index) : nullptr;
  // An index alone proves little: a different Ui can hold some other animation at the same
  // position. Only a record that still carries our own action is reused; otherwise a new one is
  // added to this Ui.
  if (record && record->on_finished == delay.action) return delay.index;
  delay.action = dori_ui::anim::make_action([](Ui&) { customize_file::save_screens(shared_save_delay().data_dir); });
  delay.index = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, kSaveQuietMs);
  ui.animation(delay.index)->set_on_finished(delay.action);
  return delay.index;
}

NodeId page_header(Ui& ui, NodeId tabs) {
  const NodeId title = widgets::text_label(ui, "page-title", "Customize");
  const NodeId heading = ui.hbox({title}, 12);
  ui.set_alignment(heading, Pos::CenterLeft);
  const NodeId description = widgets::text_label(
      ui, "t-muted",
      "Backgrounds, colours and fonts for your title screen, pause menu, loading screen and the glass menus. Saved "
      "on this PC - the game shows changes right away, even while it runs.",
      true);
  return ui.vbox({heading, description, tabs}, 8);
}

// Minimum, preferred and maximum size are equal, so layout can't resize the pane, and the clip
// cuts off whatever a preview draws outside 480 x 270.
NodeId design_pane(Ui& ui) {
  const NodeId pane = ui.create(Kind::plain(KindTag::Pane), "Pane");
  ui.set_min_size(pane, kPaneWidth, kPaneHeight);
  ui.set_pref_size(pane, kPaneWidth, kPaneHeight);
  ui.set_max_size(pane, kPaneWidth, kPaneHeight);
  ui.set_clip(pane, ui.rectangle(kPaneWidth, kPaneHeight));
  return pane;
}

// The black frame with rounded corners at every size.
NodeId rounded_frame(Ui& ui, NodeId pane) {
  const NodeId group = ui.create(Kind::plain(KindTag::Group), "Group", {}, {pane});
  const NodeId frame = ui.stack_pane({group});
  ui.set_alignment(frame, Pos::TopLeft);
  ui.set_min_width(frame, 240);
  ui.set_min_height(frame, 135);
  ui.set_style(frame, "-fx-background-color: #000; -fx-background-radius: 14;");
  // The clip starts empty and follows the frame through both bindings below. With only one of them
  // it would keep a zero side and hide the preview.
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_arc_size(clip, 24, 24);
  ui.bind_size_to(frame, dori_ui::event::kWidthChanged, clip);
  ui.bind_size_to(frame, dori_ui::event::kHeightChanged, clip);
  ui.set_clip(frame, clip);
  return frame;
}

// Scales the preview to the frame's width about its centre, keeping its
// top-left corner at the frame's, and keeps the frame at 16:9.
void fit_to_frame(Ui& ui, NodeId frame, NodeId pane, NodeId caption, double& last_width) {
  // A frame that no longer exists counts as width 0.
  const dori_ui::node::Node* f = ui.node(frame);
  const double w = f ? f->width : 0;
  // Setting the heights below changes the frame again, so an unchanged width ends here. The
  // remembered width starts at 0, which also skips calls made before the first layout.
  if (w == last_width) return;
  last_width = w;
  const double s = w / kPaneWidth;
  ui.set_transform_field(pane, &dori_ui::node::Node::scale_x, s);
  ui.set_transform_field(pane, &dori_ui::node::Node::scale_y, s);
  // Scaling about the centre moves the top-left corner by half of the growth, and the translation
  // undoes that. For a frame 720 wide, s is 1.5, the pane shifts by 120 and 67.5, and the frame
  // becomes 405 high.
  ui.set_translate_x(pane, (s - 1) * kPaneWidth * 0.5);
  ui.set_translate_y(pane, (s - 1) * kPaneHeight * 0.5);
  // All three heights are pinned, so the layout has no room to leave the 16:9 shape.
  ui.set_min_height(frame, s * kPaneHeight);
  ui.set_pref_height(frame, s * kPaneHeight);
  ui.set_max_height(frame, s * kPaneHeight);
  ui.set_text(caption, screen_caption(selected_screen()));
}

// Fills the segment bar and makes sure a valid screen is selected, so it has to run before
// anything reads the selection for the page.
NodeId screen_tabs(Ui& ui, const PagePtr& page, NodeId caption) {
  const NodeId bar = ui.hbox({}, 0);
  ui.add_class(bar, "segment-bar");
  ui.set_max_width(bar, kBarUsePref);
  if (!is_screen_key(selected_screen())) selected_screen() = "title";
  for (const ScreenTab& s : kScreenTabs) {
    const NodeId tab = ui.button(s.tab);
    ui.add_class(tab, "segmented-button");
    if (s.key == selected_screen()) ui.add_class(tab, "segmented-button-active");
    // The handler holds the page pointer and its own copy of the key. It clears the active class
    // from every tab before setting it on the clicked one, so exactly one is marked, and then has
    // the cards rebuilt for the new screen.
    widgets::on_action(ui, tab, [key = std::string(s.key), page, bar, tab, caption](Ui& u) {
      set_screen(key);
      for (const NodeId other : u.children(bar)) u.remove_class(other, "segmented-button-active");
      u.add_class(tab, "segmented-button-active");
      u.set_text(caption, screen_caption(key));
      cards(u, page);
    });
    ui.insert_child(bar, Ui::kEnd, tab);
  }
  return bar;
}

}  // namespace

// The fonts the preview draws the game's texts in, once per UI thread.
void register_game_fonts() {
  // Every page calls this, but the fonts need registering once; the flag is per thread, like the
  // other shared values here.
  thread_local bool registered = false;
  if (registered) return;
  registered = true;
  namespace embedded = dori_ui::text::embedded;
  const std::pair<const char*, std::string_view (*)()> fonts[] = {
      {"Sora Bold", embedded::Sora_Bold_otf},
      {"Inter SemiBold", embedded::Inter_SemiBold_otf},
      {"Poppins Regular", embedded::Poppins_Regular_woff2},
      {"Space Grotesk Bold", embedded::SpaceGrotesk_Bold_woff2},
      {"JetBrains Mono Medium", embedded::JetBrainsMono_Medium_ttf},
  };
  for (const auto& [family, bytes] : fonts) {
    const std::string_view file = bytes();
    dori_ui::text::register_font({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, family, family);
  }
}

// Outlives the page, so reopening Customize returns to the last tab. It starts empty, and
// screen_tabs turns an empty or unknown key into "title".
std::string& selected_screen() {
  thread_local std::string key;
  return key;
}

// An unknown key gives an empty view, which leaves the caption blank.
std::string_view screen_caption(std::string_view key) {
  for (const ScreenTab& s : kScreenTabs) {
    if (s.key == key) return s.caption;
  }
  return {};
}

// Prepares the parts that live as long as the page: preview pane, settings column and save delay.
// The column stays empty until cards() runs.
PagePtr make_page(Ui& ui, const fs::path& data_dir) {
  register_game_fonts();  // before any preview draws a game text
  auto page = std::make_shared<PageState>();
  page->data_dir = data_dir;
  page->preview = design_pane(ui);
  page->column = ui.vbox({}, 10);
  page->save_delay = take_save_delay(ui, data_dir);
  return page;
}

void show(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&show);
  shell::nav_rail::set_active(app, ui, "customize");

  // Held by the tab handlers after this function returns, so the state lasts as long as they do.
  const PagePtr page = make_page(ui, app->env().data_dir);

  const NodeId caption = widgets::text_label(ui, "t-muted", "", true);
  ui.set_style(caption, "-fx-font-size: 12px;");
  const NodeId header = page_header(ui, screen_tabs(ui, page, caption));
  // Set only after the tabs were built: on a first visit the selection was empty until then, and
  // the caption would have been too.
  ui.set_text(caption, screen_caption(selected_screen()));

  const NodeId frame = rounded_frame(ui, page->preview);
  // The last width sits in a shared double, as the handler needs to remember it between calls.
  ui.on(frame, dori_ui::event::kWidthChanged,
        [frame, pane = page->preview, caption, last = std::make_shared<double>(0)](Ui& u, NodeId) {
          fit_to_frame(u, frame, pane, caption, *last);
        });
  const NodeId preview_column = ui.vbox({frame, caption}, 10);
  ui.set_hgrow(preview_column, dori_ui::layout::kGrowAlways);
  ui.set_min_width(preview_column, 260);

  ui.set_padding(page->column, {0, 8, 24, 0});
  const NodeId scroller = ui.scroll_pane(page->column);
  ui.set_hbar_policy(scroller);
  // The rows take the viewport's width, so their hints wrap inside it.
  ui.set_fit_to_width(scroller);
  ui.add_class(scroller, "edge-to-edge");
  // The settings stay between 320 and 400 wide; the preview column grows into the remaining width.
  ui.set_pref_width(scroller, 380);
  ui.set_min_width(scroller, 320);
  ui.set_max_width(scroller, 400);

  const NodeId body = ui.stack_pane({ui.hbox({preview_column, scroller}, 24)});
  ui.set_vgrow(body, dori_ui::layout::kGrowAlways);
  const NodeId root = ui.vbox({header, body}, 18);
  ui.add_class(root, "page");
  ui.add_class(root, "customize-page");

  // The column is filled before the page becomes the app's content, so it never appears empty.
  cards(ui, page);
  app->set_content(ui, root);
}

}  // namespace dori_launcher::screens::customize
