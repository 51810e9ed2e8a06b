// The menu look choosers and their dialogs over the main window's shell:
// the selection read from the look files, a click that stores and moves it,
// a failed save, the dialogs closed with and without a pick, the start-up
// prompt's timing after the window shows, and both dialogs described and
// pictured (DORI_UPDATE_GOLDEN=1 writes them anew).

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/log_file.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/customize/look_choosers.hpp"
#include "dori/launcher/screens/customize/look_files.hpp"
#include "dori/launcher/screens/store/sale/check.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "held_look_writer.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/primary_click.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::customize {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_or_empty;
using dori::testsupport::write_file;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using testing::BuiltShell;

std::string style_of(Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->inline_style ? *n->inline_style : std::string();
}
bool selected(Ui& ui, NodeId card) { return style_of(ui, card) == card_style(true); }

// The roots of the window and its popup layers.
std::vector<NodeId> roots(Ui& ui, std::size_t window) {
  std::vector<NodeId> out{ui.windows()[window].root};
  for (const NodeId layer : ui.windows()[window].layers) out.push_back(layer);
  return out;
}
std::optional<NodeId> find_shown(Ui& ui, std::size_t window, const std::string& text) {
  for (const NodeId root : roots(ui, window)) {
    if (const auto hit = testing::find_text(ui, root, text)) return hit;
  }
  return std::nullopt;
}

// The animations and timers running now.
std::vector<std::size_t> running(Ui& ui) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < ui.animation_count(); ++i) {
    const dori_ui::anim::Animation* a = ui.animation(i);
    if (a && a->state == dori_ui::anim::State::Running) out.push_back(i);
  }
  return out;
}

// Nothing chosen yet, unless a test writes the files.
struct LookShell {
  BuiltShell shell{true};
  LookShell() { testing::forget_menu_looks(shell.data_dir()); }
  Ui& ui() { return shell.ui(); }
  fs::path config(const std::string& name) { return shell.data_dir() / "config" / name; }
  std::optional<NodeId> find(const std::string& text) { return find_shown(ui(), shell.handles.window, text); }
  // The card whose title is `title`: the title label's parent.
  NodeId card(NodeId chooser, const std::string& title) {
    const auto label = testing::find_text(ui(), chooser, title);
    EXPECT_TRUE(label) << title;
    return label ? *ui().node(*label)->parent : NodeId{};
  }
  void click(NodeId node) {
    testing::primary_click(ui(), node);
    ui().layout();
  }
  void settle() { EXPECT_TRUE(shell.settle_motion()); }
};

TEST(MenuLooks, TheThemeChooserSelectsTheStoredLookAndAClickStoresAndMovesIt) {
  LookShell w;
  const NodeId chooser = menu_theme_chooser(w.ui(), {});
  const NodeId glass = w.card(chooser, "Glass");
  const NodeId classic = w.card(chooser, "Classic");
  EXPECT_EQ(w.ui().children(chooser), (std::vector<NodeId>{glass, classic}));
  EXPECT_TRUE(selected(w.ui(), glass)) << "no file: the glass look";
  EXPECT_EQ(style_of(w.ui(), classic), card_style(false));
  EXPECT_EQ(card_style(true),
            "-fx-cursor: hand; -fx-background-radius: 14; -fx-border-radius: 14; -fx-border-width: 2; "
            "-fx-background-color: rgba(255,255,255,0.07); -fx-border-color: -dori-accent;");

  w.click(classic);
  w.settle();
  EXPECT_EQ(read_or_empty(w.config("menu-theme.json")), R"({"theme":"classic","chosen":true})");
  EXPECT_TRUE(selected(w.ui(), classic));
  EXPECT_FALSE(selected(w.ui(), glass));
  w.click(classic);
  w.settle();
  EXPECT_TRUE(selected(w.ui(), classic)) << "the selected card clicked again keeps it";
  EXPECT_EQ(read_or_empty(w.config("menu-theme.json")), R"({"theme":"classic","chosen":true})");

  // A click on a title or picture is the card's; a secondary click nothing.
  dori_ui::event::InputEvent e;
  e.type = dori_ui::event::EventType::Clicked;
  e.button = dori_ui::event::MouseButton::Secondary;
  e.click_count = 1;
  e.target = glass;
  dori_ui::textinput::handle_input(w.ui(), glass, std::move(e));
  EXPECT_TRUE(selected(w.ui(), classic));
  w.click(*testing::find_text(w.ui(), glass, "Glass"));
  w.settle();
  EXPECT_TRUE(selected(w.ui(), glass));
  EXPECT_EQ(read_or_empty(w.config("menu-theme.json")), R"({"theme":"glass","chosen":true})");
}

TEST(MenuLooks, AFailedSaveKeepsThePreviousCardSelected) {
  LookShell w;
  write_file(w.config("menu-theme.json"), R"({"theme":"glass"})");
  // A folder where the temporary file goes fails the save, also for root.
  write_file(w.config("menu-theme.json.tmp") / "in-the-way", "");
  const NodeId chooser = menu_theme_chooser(w.ui(), {});
  ::testing::internal::CaptureStdout();
  w.click(w.card(chooser, "Classic"));
  EXPECT_TRUE(selected(w.ui(), w.card(chooser, "Classic"))) << "until the write is done";
  w.settle();
  dori_core::flush_log();  // the console copies are written
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(selected(w.ui(), w.card(chooser, "Glass")));
  EXPECT_NE(out.find("[INFO] Couldn't save the menu look: "), std::string::npos) << out;
  EXPECT_EQ(read_or_empty(w.config("menu-theme.json")), R"({"theme":"glass"})");
}

TEST(MenuLooks, TheScreensChooserShowsTheStoredServersLook) {
  const struct {
    const char* file;
    bool dori;
  } cases[] = {{nullptr, true}, {R"({"servers":false})", false}, {R"({"servers":"no"})", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    LookShell w;
    if (c.file) write_file(w.config("dori-screens.json"), c.file);
    const NodeId chooser = menu_look_chooser(w.ui(), {});
    EXPECT_EQ(selected(w.ui(), w.card(chooser, "Dori menus")), c.dori);
    EXPECT_EQ(selected(w.ui(), w.card(chooser, "Minecraft menus")), !c.dori);
  }
  LookShell w;
  bool told = true;
  const NodeId chooser = menu_look_chooser(
      w.ui(), std::make_shared<const std::function<void(Ui&, bool)>>([&](Ui&, bool dori) { told = dori; }));
  w.click(w.card(chooser, "Minecraft menus"));
  EXPECT_FALSE(told);
  EXPECT_TRUE(selected(w.ui(), w.card(chooser, "Minecraft menus")));
  w.settle();
  EXPECT_TRUE(selected(w.ui(), w.card(chooser, "Minecraft menus")));
  EXPECT_FALSE(screens_look_is_dori());
  EXPECT_TRUE(screens_look_chosen());
}

TEST(MenuLooks, TheThemeDialogStoresTheCurrentLookHoweverItCloses) {
  const struct {
    const char* name;
    std::optional<std::string> file;
    const char* closer;
    const char* after;
  } cases[] = {
      {"Done on no file", std::nullopt, "Done", R"({"theme":"glass","chosen":true})"},
      {"Close on classic", R"({"theme":"classic"})", "Close", R"({"theme":"classic","chosen":true})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LookShell w;
    if (c.file) write_file(w.config("menu-theme.json"), *c.file);
    menu_theme_dialog(w.ui());
    w.settle();
    ASSERT_TRUE(w.find("Pick your menu look"));
    w.ui().fire_action(*w.find(c.closer));
    w.settle();
    EXPECT_FALSE(w.find("Pick your menu look"));
    EXPECT_EQ(read_or_empty(w.config("menu-theme.json")), c.after);
  }
  LookShell w;
  write_file(w.config("menu-theme.json"), R"({"theme":"glass","chosen":true})");
  menu_theme_dialog(w.ui());
  w.settle();
  EXPECT_FALSE(w.find("Pick your menu look")) << "chosen: no dialog";
}

const char* const kMinecraftMenus =
    "{\n  \"advancements\": false,\n  \"controls\": false,\n  \"statistics\": false,\n"
    "  \"resourcePacks\": false,\n  \"title\": false,\n  \"pause\": false,\n  \"servers\": false,\n"
    "  \"worlds\": false,\n  \"dialogs\": false,\n  \"chosen\": true\n}";

// The look files are the look writer's: with the writer held, quick clicks
// on the UI thread write nothing and the cards follow each at once; let go,
// the file holds the last pick, and so does the card.
// Opened, a look dialog's "Done" beside its chooser has the focus: Enter
// takes the look shown, as Escape does, and the dialog goes.
TEST(MenuLooks, TheDialogsTakeTheirKeys) {
  const struct {
    const char* name;
    void (*open)(Ui&);
    const char* heading;
  } dialogs[] = {{"the menu theme dialog", menu_theme_dialog, "Pick your menu look"},
                 {"the start-up prompt", offer_menu_look, "New: Dori menus everywhere"}};
  for (const auto& d : dialogs) {
    for (const auto key : {dori_ui::event::key::kEnter, dori_ui::event::key::kEscape}) {
      SCOPED_TRACE(std::string(d.name) + (key == dori_ui::event::key::kEnter ? ", Enter" : ", Escape"));
      LookShell w;
      d.open(w.ui());
      w.settle();
      ASSERT_TRUE(w.find(d.heading));
      EXPECT_EQ(w.ui().focused_node(w.shell.handles.window), w.find("Done"));
      for (const bool down : {true, false}) {
        dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, key, down, {});
      }
      w.settle();
      EXPECT_FALSE(w.find(d.heading));
    }
  }
}

TEST(MenuLooks, PicksLeaveTheUiThreadAndTheLastOneStays) {
  const struct {
    const char* name;
    NodeId (*chooser)(Ui&, ChangeCallback);
    std::vector<std::string> clicks;  // the first card first
    const char* file;
    const char* stored;
  } cases[] = {
      {"menu theme", menu_theme_chooser, {"Classic", "Glass", "Classic"}, "menu-theme.json",
       R"({"theme":"classic","chosen":true})"},
      {"screens look", menu_look_chooser, {"Minecraft menus", "Dori menus", "Minecraft menus"}, "dori-screens.json",
       kMinecraftMenus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LookShell w;
    const NodeId chooser = c.chooser(w.ui(), {});
    const NodeId last = w.card(chooser, c.clicks.back());
    const NodeId other = w.card(chooser, c.clicks.at(1));
    {
      testing::HeldWriter held;
      const auto on_ui = dori::thread::mark_ui_thread();
      for (const std::string& title : c.clicks) {
        w.click(w.card(chooser, title));
        EXPECT_TRUE(selected(w.ui(), w.card(chooser, title))) << title << ": at once";
      }
      EXPECT_FALSE(fs::exists(w.config(c.file))) << "no file written on the UI thread";
    }
    w.settle();
    EXPECT_EQ(read_or_empty(w.config(c.file)), c.stored);
    EXPECT_TRUE(selected(w.ui(), last));
    EXPECT_FALSE(selected(w.ui(), other));
  }
}

// A dialog closed right after a pick: the pick is what stays, however the
// writes and the close's own mark line up behind the held writer.
TEST(MenuLooks, ADialogClosedAfterAPickKeepsThePick) {
  const struct {
    const char* name;
    void (*open)(Ui&);
    const char* heading;
    const char* pick;
    const char* closer;
    const char* file;
    const char* stored;
  } cases[] = {
      {"the menu theme dialog", menu_theme_dialog, "Pick your menu look", "Classic", "Done", "menu-theme.json",
       R"({"theme":"classic","chosen":true})"},
      {"the start-up prompt", offer_menu_look, "New: Dori menus everywhere", "Minecraft menus", "Close",
       "dori-screens.json", kMinecraftMenus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LookShell w;
    c.open(w.ui());
    w.settle();
    ASSERT_TRUE(w.find(c.heading));
    {
      testing::HeldWriter held;
      const auto on_ui = dori::thread::mark_ui_thread();
      w.click(*w.ui().node(*w.find(c.pick))->parent);
      w.ui().fire_action(*w.find(c.closer));
      EXPECT_FALSE(fs::exists(w.config(c.file))) << "no file written on the UI thread";
    }
    w.settle();
    EXPECT_FALSE(w.find(c.heading));
    EXPECT_EQ(read_or_empty(w.config(c.file)), c.stored);
  }
}

TEST(MenuLooks, TheDialogsDescribedAndPictured) {
  LookShell w;
  // The start's warm-up holder gone first, and the start's last timer after
  // it: the window is described without the holder, and the animations
  // running before and behind the dialog are the page's own, however many
  // frames the waits below take.
  ASSERT_TRUE(w.shell.warm_up_over());
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.settle();
  const std::vector<std::size_t> before = running(w.ui());
  menu_theme_dialog(w.ui());
  w.settle();
  EXPECT_EQ(running(w.ui()), before) << "behind the open dialog nothing of its own runs";
  testing::expect_description(w.ui().window_info(w.shell.handles.window), "menu_theme_dialog_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "menu_theme_dialog_x1"));
  w.ui().fire_action(*w.find("Done"));
  w.settle();

  offer_menu_look(w.ui());
  w.settle();
  ASSERT_TRUE(w.find("New: Dori menus everywhere"));
  testing::expect_description(w.ui().window_info(w.shell.handles.window), "menu_look_prompt_1240x790");
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "menu_look_prompt_x1"));
}

// ---- The start-up prompt ---------------------------------------------------

struct Started {
  testing::StartWorld world;
  app::AppPtr app;

  // Started as a normal run (or scripted) and pulsed until Home shows.
  explicit Started(bool scripted, const std::optional<std::string>& screens_look = std::nullopt) {
    testing::forget_menu_looks(world.home.data_dir());
    if (screens_look) write_file(world.home.data_dir() / "config" / "dori-screens.json", *screens_look);
    app = world.start(std::nullopt, scripted);
    EXPECT_TRUE(world.pulse_until([&] {
      const std::vector<NodeId> pages = world.ui.children(app->shell());
      return pages.size() == 1 && world.ui.has_class(pages[0], "home-glass");
    }));
  }
  std::optional<NodeId> find(const std::string& text) {
    return find_shown(world.ui, app->shell_handles().window, text);
  }
  // Pulses of 16 ms until the text shows; the milliseconds that took, none
  // after `most_ms`.
  std::optional<double> ms_until_shown(const std::string& text, double most_ms) {
    for (double ms = 16; ms <= most_ms; ms += 16) {
      world.pulse();
      if (find(text)) return ms;
    }
    return std::nullopt;
  }
};

TEST(MenuLookPrompt, NothingChosenAsksForTheScreensLookOnlyAndTheMenuThemeAtTheNextStart) {
  Started s(false);
  // The timer starts with Home, in the pulse that showed it.
  const std::optional<double> prompt = s.ms_until_shown("New: Dori menus everywhere", 6000);
  ASSERT_TRUE(prompt);
  EXPECT_GE(*prompt, 5000 - 3 * 16);
  EXPECT_LE(*prompt, 5000 + 3 * 16);
  EXPECT_FALSE(s.find("Pick your menu look"));

  s.world.ui.fire_action(*s.find("Close"));
  ASSERT_TRUE(s.world.settle());
  EXPECT_TRUE(screens_look_chosen()) << "closed without a pick: the current look counts as chosen";
  EXPECT_EQ(read_or_empty(s.world.home.data_dir() / "config" / "dori-screens.json"), "{\n  \"chosen\": true\n}");
  EXPECT_FALSE(s.ms_until_shown("Pick your menu look", 6000)) << "one look prompt a start";
  EXPECT_FALSE(s.find("New: Dori menus everywhere"));
}

// A start that finds a live sale shows its page first; the look prompt due
// meanwhile waits until the player closed it, and the sale page never comes
// over the prompt.
TEST(MenuLookPrompt, TheSalePageAndTheLookPromptOpenOneAfterTheOther) {
  namespace sale = screens::store::sale;
  sale::detail::forget_check_run();
  Started s(false);
  s.world.server.route("GET", "/v1/store/catalog",
                       dori::testsupport::Reply::json(
                           R"({"currency":"EUR","coinPacks":[],"sale":{"id":"spring","name":"Spring sale",)"
                           R"("percent":30,"active":true,"from":0,"until":4102444800000}})"));
  sale::check(s.app, s.world.ui);
  const auto sale_layers = [&] { return s.world.ui.lookup_all(s.app->shell_handles().window_root, ".sale-layer"); };
  ASSERT_TRUE(s.world.pulse_until([&] { return !sale_layers().empty(); })) << "the sale page";
  EXPECT_FALSE(s.ms_until_shown("New: Dori menus everywhere", 7000)) << "not over the sale page";
  s.world.ui.fire_action(*s.find("Maybe later"));
  const std::optional<double> prompt = s.ms_until_shown("New: Dori menus everywhere", 3500);
  ASSERT_TRUE(prompt) << "once the sale page is closed";
  ASSERT_TRUE(s.world.pulse_until([&] { return sale_layers().empty(); }));
  s.world.ui.fire_action(*s.find("Done"));
  ASSERT_TRUE(s.world.settle());
  EXPECT_TRUE(sale_layers().empty()) << "the sale page shows once a run";
  sale::detail::forget_check_run();
}

TEST(MenuLookPrompt, AChosenScreensLookLeavesOnlyTheMenuTheme) {
  Started s(false, R"({"servers":false,"chosen":true})");
  const std::optional<double> theme = s.ms_until_shown("Pick your menu look", 6000);
  ASSERT_TRUE(theme);
  EXPECT_GE(*theme, 5400 - 3 * 16);
  EXPECT_LE(*theme, 5400 + 3 * 16);
  EXPECT_FALSE(s.find("New: Dori menus everywhere"));
}

TEST(MenuLookPrompt, TheScriptedModeAsksForNeither) {
  Started s(true);
  EXPECT_FALSE(s.ms_until_shown("New: Dori menus everywhere", 6000));
  EXPECT_FALSE(s.find("Pick your menu look"));
  EXPECT_FALSE(fs::exists(s.world.home.data_dir() / "config" / "dori-screens.json"));
}

}  // namespace
}  // namespace dori_launcher::screens::customize
