// The account, notifications and Play target popovers and the common
// dialogs in the shell at 1240 x 790: their rows and exact texts, their
// described structure and their pictures. DORI_UPDATE_GOLDEN=1 writes the
// descriptions and pictures anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/coins.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/app/popovers.hpp"
#include "dori/launcher/screens/profile/profile_code.hpp"
#include "dori/launcher/screens/profile/worlds_tab/worlds_tab.hpp"
#include "dori/launcher/screens/tester/report_questions.hpp"
#include "dori/launcher/screens/update/popup.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/shell/popover.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/controls/labelled.hpp"
#include "dori/ui/event/routing.hpp"
#include "icon_look.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::app {
namespace {

using dori_net::auth::session::MinecraftSession;
using dori_ui::ui::Ui;
using testing::BuiltShell;
using testing::expect_description;

// Only the uuid and the name are set and the other fields keep their defaults. The popover's texts
// use the name, while the uuid is what store_accounts takes as the active account's key.
MinecraftSession session(const std::string& uuid, const std::string& name) {
  MinecraftSession s;
  s.uuid = uuid;
  s.username = name;
  return s;
}

// The scripted shell (no entrances) with the popover helpers.
struct Shell {
  // Declared first because ui(), window() and the other helpers all reach through it. Each Shell
  // is a whole shell with its own Ui and data, so a test that makes one per case starts with no
  // popups and no profiles.
  BuiltShell shell{true};
  Ui& ui() { return shell.ui(); }
  std::size_t window() const { return shell.handles.window; }

  // The newest popup's content once one shows.
  std::optional<NodeId> wait_popup(std::size_t before) {
    // `before` is the number of popups already open, and the wait ends only when there are more
    // than that. With 0 a popup that is still closing would satisfy it at once, so a test that
    // opens a second one first waits for the list to be empty or passes the present count.
    if (!shell.world.pulse_until([&] { return ui().popups().size() > before; })) return std::nullopt;
    // Two further pulses run after the popup is listed, before callers read its content. The
    // newest popup is the last in the list, so with several open this returns the one on top of
    // the others in that order.
    shell.world.pulses(2);
    return ui().popups().back().content;
  }
  // The subtree's description (paths from "p").
  nlohmann::ordered_json describe(NodeId node) { return testing::describe_subtree(ui(), node); }
  // The first node under `root` showing exactly the text (inner parts of
  // controls left out).
  std::optional<NodeId> find(NodeId root, const std::string& text) {
    // The search is depth first with a parent before its children, so a text that occurs twice
    // gives the first place in tree order. An internal node can't be the hit itself, but its
    // children are still searched.
    const dori_ui::node::Node* n = ui().node(root);
    if (!n) return std::nullopt;
    if (!n->internal && ui().text(root) == text) return root;
    // The loop runs over a copy of the child list, so the recursion doesn't depend on the node's
    // own list staying as it was.
    for (const NodeId child : std::vector<NodeId>(n->children)) {
      if (const auto hit = find(child, text)) return hit;
    }
    return std::nullopt;
  }
  // A press and release of the primary button over the node's centre.
  void click(NodeId node) {
    // The click point comes from the node's bounds, which are only right after a layout. The move
    // goes first so that the press and the release land at that point. No pulse runs here, so
    // whatever the press starts over time, such as a popup closing, has to be awaited by the
    // caller.
    ui().layout();
    const auto b = ui().bounds_in_scene(node);
    dori_ui::event::handle_pointer_moved(ui(), window(), std::pair{b.x + b.width / 2, b.y + b.height / 2});
    dori_ui::event::handle_pointer_button(ui(), window(), dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui(), window(), dori_ui::event::MouseButton::Primary, false, {});
  }
  // Paints the whole window and not just the popup, so a golden picture made from it also changes
  // when the shell behind the popup does.
  dori_canvas::gfx::Image picture() {
    ui().layout();
    return dori_ui::testing::paint_surface(ui(), window())->snapshot();
  }
  // Replaces the whole accounts file through the App's own account store. `active` is a uuid and
  // not a name. This concerns the stored list; the tests call sign_in() separately to give the App
  // its current account.
  void store_accounts(const std::vector<MinecraftSession>& accounts, const std::string& active) {
    dori_net::auth::session::AccountsFile file;
    file.accounts = accounts;
    file.active_uuid = active;
    dori_net::auth::session::save_accounts(*shell.app->services()->accounts, file);
  }
};

// ---- Alerts and the delete dialog ------------------------------------------------

using dori_launcher::testing::icon_under;

// Checks an alert in two stages: first the spec that widgets::alert returns, which leaves title,
// header, content and classes empty for the caller, then the pane built from it, where the classes
// follow from the kind alone.
TEST(AppAlerts, KindsGiveTheirButtonsBadgeAndClasses) {
  using Buttons = std::vector<dori_ui::dialog::DialogButton>;
  const Buttons ok{{"OK", 'O'}};
  const struct {
    dori_ui::dialog::AlertKind kind;
    const char* icon;
    const char* tint;
    Buttons buttons;
    std::vector<std::string> classes;  // of the built pane
  } cases[] = {{0, "info", "#5AA9FF", ok, {"dialog-pane"}},
               {1, "info", "#5AA9FF", ok, {"dialog-pane", "alert", "information"}},
               {2, "warning", "#F7C04A", ok, {"dialog-pane", "alert", "warning"}},
               {3, "info", "#A9A9B3", {{"OK", 'O'}, {"Cancel", 'C'}}, {"dialog-pane", "alert", "confirmation"}},
               {4, "warning", "#FF7A7E", ok, {"dialog-pane", "alert", "error"}},
               // Past the table: the toolkit's error pane with the plain badge.
               {7, "info", "#5AA9FF", ok, {"dialog-pane", "alert", "error"}}};
  Shell w;
  // One shell serves all kinds, so each turn destroys the reference icon and the pane it made.
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const auto spec = widgets::alert(w.ui(), c.kind);
    EXPECT_EQ(spec.kind, c.kind);
    EXPECT_EQ(spec.title, "");
    EXPECT_FALSE(spec.header);
    EXPECT_FALSE(spec.content);
    EXPECT_FALSE(spec.custom_content);
    EXPECT_TRUE(spec.classes.empty());
    EXPECT_EQ(spec.buttons, c.buttons);
    ASSERT_TRUE(spec.graphic);
    const dori_ui::node::Node* badge = w.ui().node(*spec.graphic);
    // The badge's background is the tint with 22 appended. For kind 2 the whole style is
    // "-fx-background-color: #F7C04A22; -fx-background-radius: 12;".
    EXPECT_EQ(*badge->inline_style,
              std::string("-fx-background-color: ") + c.tint + "22; -fx-background-radius: 12;");
    // Minimum and maximum are both 40 in each direction, which fixes the badge's size whatever
    // room the dialog gives it.
    for (const double size : {badge->min_width, badge->max_width, badge->min_height, badge->max_height}) {
      EXPECT_EQ(size, 40);
    }
    // The expected icon is built here by the toolkit from the same name, colour, size and stroke,
    // and the two are compared as icon_under reports them. The next check compares the tint with
    // the table itself, since two icons with the same wrong colour would still be equal.
    const NodeId reference = w.ui().icon(c.icon, dori_ui::color::Color::parse(c.tint), 20, 2.2);
    EXPECT_EQ(icon_under(w.ui(), *spec.graphic), icon_under(w.ui(), reference));
    EXPECT_EQ(icon_under(w.ui(), *spec.graphic).second, c.tint);
    w.ui().destroy(reference);

    const auto dialog = dori_ui::dialog::build(w.ui(), spec);
    std::vector<std::string> classes;
    // The classes are collected in the order of this list and not in the pane's own order, so the
    // table has to name them in this order too. A class outside the list would go unnoticed.
    for (const auto& name : {"dialog-pane", "alert", "information", "warning", "confirmation", "error"}) {
      if (w.ui().has_class(dialog.pane, name)) classes.push_back(name);
    }
    EXPECT_EQ(classes, c.classes);
    w.ui().destroy(dialog.pane);
  }
}

// A confirmation as the screens ask for one, over the shell.
TEST(AppAlerts, AConfirmationsPicture) {
  Shell w;
  // The answer handler does nothing because the dialog stays open here: only its look is under
  // test.
  confirm(w.ui(), "Delete world", "Delete \"Survival Island\"?", std::string("This can't be undone."), [](Ui&) {});
  const auto dialog = w.wait_popup(0);
  ASSERT_TRUE(dialog);
  w.shell.world.pulses(40);  // the entrance ends
  EXPECT_TRUE(w.find(*dialog, "Cancel"));
  EXPECT_TRUE(dori_ui::testing::matches_golden(w.picture(), "confirm_dialog_x1"));
}

// The title is not among the pane's texts. In the first call title and header are the same string,
// yet it is listed once; in the second there is no header and only the message and OK remain.
TEST(AppAlerts, ShowAlertWithAndWithoutHeader) {
  Shell w;
  show_alert(w.ui(), 4, "Couldn't load versions", std::string("Couldn't load versions"), "timed out");
  auto dialog = w.wait_popup(0);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(w.shell.texts_under(*dialog), (std::vector<std::string>{"Couldn't load versions", "timed out", "OK"}));
  w.click(*w.find(*dialog, "OK"));
  // The first alert must be gone before the second opens, or wait_popup(0) would be satisfied by
  // the old one.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().popups().empty(); }));

  show_alert(w.ui(), 4, "Couldn't open folder", std::nullopt, "no such folder");
  dialog = w.wait_popup(0);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(w.shell.texts_under(*dialog), (std::vector<std::string>{"no such folder", "OK"}));
}

// Every line of a message inside its dialog and the dialog inside the
// window, at the smallest and two larger window sizes: the dialog grows
// with the wrapped text up to the window's height, then its text scrolls.
TEST(AppAlerts, WrappedMessagesStayWholeInsideTheDialog) {
  // One sentence with its trailing space is 60 characters. Six of them make 360, still under 400,
  // so a seventh is added and the text ends at 420.
  std::string sentences;
  while (sentences.size() < 400) sentences += "The pack could not be read because a file in it is damaged. ";
  // There is no space in it to wrap at, so the text has to be broken inside the word to stay
  // within the dialog.
  const std::string word(120, 'W');
  const struct {
    std::string title;
    std::string text;
  } messages[] = {
      {"Couldn't install Fabric API for Fancy World",
       "Fabric API couldn't be downloaded.\n\nIt will be installed automatically the next time you press Play."},
      {"Not available", "Fancy World has no Fabric version for a Minecraft version Dori runs."},
      {"Four hundred characters", sentences},
      {"One long word", word},
      {"Longer than the window", std::string(sentences + "\n\n") + sentences + "\n\n" + sentences + "\n\n" +
                                     sentences + "\n\n" + sentences + "\n\n" + sentences + "\n\n" + sentences},
  };
  // The sizes vary in both directions: 1280 x 720 is wider but lower than the first, which leaves
  // a long message less height.
  const std::pair<double, double> sizes[] = {{1240, 790}, {1280, 720}, {1600, 1000}};
  for (const auto& [width, height] : sizes) {
    for (const auto& m : messages) {
      SCOPED_TRACE(m.title + " at " + std::to_string(static_cast<int>(width)));
      // A new shell for each message and size, so that neither the window size nor an open alert
      // carries over.
      Shell w;
      w.ui().set_window_size(w.window(), width, height);
      w.ui().layout();
      // Title and header are given the same string, and the search for the header below finds it
      // in the pane.
      show_alert(w.ui(), 1, m.title, m.title, m.text);
      const auto pane = w.wait_popup(0);
      ASSERT_TRUE(pane);
      w.ui().layout();
      const auto box = w.ui().bounds_in_window(*pane);
      // Both edges are checked because a dialog taller than the window could leave it at the top
      // as well as at the bottom.
      EXPECT_GE(box.y, 0);
      EXPECT_LE(box.y + box.height, height) << "inside the window";
      // Checks the horizontal edges only, with half a pixel allowed on the right for rounding. The
      // vertical fit is checked separately below, because a text that scrolls may be taller than
      // the pane.
      const auto within = [&](NodeId node, const char* what) {
        const auto b = w.ui().bounds_in_window(node);
        EXPECT_GE(b.x, box.x) << what;
        EXPECT_LE(b.x + b.width, box.x + box.width + 0.5) << what;
      };
      const auto header = w.find(*pane, m.title);
      ASSERT_TRUE(header);
      within(*header, "the header");
      const auto content = w.find(*pane, m.text);
      ASSERT_TRUE(content);
      within(*content, "the text");
      for (const NodeId label : {*header, *content}) {
        // The layout keeps the text as it is drawn, apart from the label's full text. A label that
        // had to shorten its text would show a different string here, even though find() matched
        // it by the full one.
        const auto placed = w.ui().data_of<dori_ui::controls::LabelledLayout>(label);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->display_text, w.ui().text(label)) << "no line cut";
        EXPECT_FALSE(placed->clipped);
      }
      const auto ok = w.find(*pane, "OK");
      ASSERT_TRUE(ok);
      const auto b = w.ui().bounds_in_window(*ok);
      EXPECT_LE(b.y + b.height, box.y + box.height) << "OK stays in the dialog";
      const auto text_box = w.ui().bounds_in_window(*content);
      // A text whose bottom lies below the pane's is one that scrolls. Just the eight-paragraph
      // message may get here; a shorter one that did would fail on its title.
      if (text_box.y + text_box.height > box.y + box.height) {
        EXPECT_EQ(m.title, "Longer than the window") << "only a text taller than the window scrolls";
        // Climbs from the text to the nearest scroll pane. The text's own bounds reach past the
        // dialog, so it is the scroll pane's bottom that has to end above OK.
        std::optional<NodeId> up = w.ui().node(*content)->parent;
        while (up && w.ui().node(*up)->kind.tag() != dori_ui::node::KindTag::ScrollPane) up = w.ui().node(*up)->parent;
        ASSERT_TRUE(up) << "the text scrolls";
        EXPECT_LE(w.ui().bounds_in_window(*up).y + w.ui().bounds_in_window(*up).height, b.y + 0.5);
      } else {
        EXPECT_LE(text_box.y + text_box.height, b.y + 0.5) << "the text ends above the buttons";
      }
    }
  }
}

// A header wraps at the dialog's content width: a 500-character one keeps
// the dialog inside the smallest window. A world's name is cut at 64
// characters, so a 60 KB one lays out at once.
TEST(AppAlerts, LongHeadersWrapAndAWorldsNameIsCut) {
  Shell w;
  // The 500 letters form one word, so the header can keep to the content width only by breaking
  // inside it. Unbroken, it would push the pane and its OK button past the window's edge.
  confirm(w.ui(), "Delete", "Delete \"" + std::string(500, 'n') + "\"?", std::nullopt, [](Ui&) {});
  auto pane = w.wait_popup(0);
  ASSERT_TRUE(pane);
  w.ui().layout();
  auto box = w.ui().bounds_in_window(*pane);
  EXPECT_GE(box.x, 0);
  EXPECT_LE(box.x + box.width, 1240);
  EXPECT_LE(box.y + box.height, 790);
  const auto ok = w.find(*pane, "OK");
  ASSERT_TRUE(ok);
  EXPECT_LE(w.ui().bounds_in_window(*ok).x + w.ui().bounds_in_window(*ok).width, box.x + box.width);
  // Pressing OK runs the empty handler and closes the dialog, which leaves no popup when the
  // world's dialog is awaited with wait_popup(0).
  w.click(*ok);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.ui().popups().empty(); }));

  screens::instance::worlds_tab::WorldSummary world;
  // That is 61,440 letters without a break. Laying out the full name would show up in the time
  // limit below.
  world.name = std::string(60 * 1024, 'W');
  // The measured time covers building the dialog, the pulses until it shows and a full layout, all
  // of which must end within one second.
  const auto started = std::chrono::steady_clock::now();
  screens::instance::worlds_tab::confirm_delete(w.ui(), nullptr, world);
  pane = w.wait_popup(0);
  ASSERT_TRUE(pane);
  w.ui().layout();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  // The 64 kept letters are followed by an ellipsis inside the quotes, so the cut shows in the
  // question and the closing quote and question mark survive.
  EXPECT_TRUE(w.find(*pane, "Delete \"" + std::string(64, 'W') + "\u2026\"?"));
  box = w.ui().bounds_in_window(*pane);
  EXPECT_LE(box.x + box.width, 1240);
}

// Follows each answer to its three effects: the page and target index in the App's state, the
// message shown, and the folder on disk. A folder that is already missing counts as deleted, while
// the id ".." is answered like no id at all, since instances/.. is the data folder itself.
TEST(AppAlerts, DeleteProfileAnswers) {
  const struct {
    const char* name;
    const char* id;  // the profile's id; "" for none
    bool make_folder;
    const char* press;  // "OK", "Cancel", or "" to leave it open
    const char* message;  // the failure message shown, "" for none
    bool deleted;
  } cases[] = {
      {"ok", "doomed", true, "OK", "", true},
      {"already gone", "gone", false, "OK", "", true},
      {"two dots", "..", false, "OK", "This profile has no id", false},
      {"no id", "", false, "OK", "This profile has no id", false},
      {"cancel", "kept", true, "Cancel", "", false},
  };
  for (const auto& c : cases) {
    Shell w;
    dori_core::instance::Instance profile;
    // Without an id in the case the field keeps its default. The name is left alone in all cases,
    // which is why the question reads Delete "" with nothing between the quotes.
    if (*c.id) profile.id = c.id;
    // A file two levels down makes the folder non-empty, so the delete has to remove a whole tree.
    if (c.make_folder) dori::testsupport::write_file(w.shell.data_dir() / "instances" / c.id / "mods" / "a.jar", "x");
    {
      // The block ends the mutable borrow before the dialog's code needs the state. Index 5 and
      // the page "library" are markers that differ from the 0 and "home" expected after OK, so a
      // state left alone can't pass for one that was updated.
      auto state = w.shell.app->state().borrow_mut();
      state->target_index = 5;
      state->page = "library";
    }
    confirm_delete_profile(w.ui(), profile);
    const auto dialog = w.wait_popup(0);
    ASSERT_TRUE(dialog) << c.name;
    EXPECT_EQ(w.shell.texts_under(*dialog),
              (std::vector<std::string>{"Delete \"\"?", "This deletes its mods, saves, and config. This can't be undone.",
                                        "Cancel", "OK"}))
        << c.name;
    w.click(*w.find(*dialog, c.press));
    // OK leads home in the refused cases too: with ".." or no id the page still changes and the
    // index still goes from 5 to 0, and the message comes on top of that.
    if (std::string(c.press) == "OK") {
      // Home, shown after the delete, picks the target again by its index.
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shell.app->state().borrow()->page == "home"; }))
          << c.name;
      EXPECT_EQ(w.shell.app->state().borrow()->target_index, 0u) << c.name;
      EXPECT_EQ(w.shell.app->state().borrow()->page, "home") << c.name;
    } else {
      w.shell.world.pulses(5);
      // Cancel must not even leave the request to pick again by index behind, as that would take
      // effect at some later visit to Home.
      EXPECT_FALSE(w.shell.app->state().borrow()->reselect_by_index) << c.name;
      EXPECT_EQ(w.shell.app->state().borrow()->target_index, 5u) << c.name;
    }
    if (*c.message) {
      const auto message = w.wait_popup(0);
      ASSERT_TRUE(message) << c.name;
      EXPECT_EQ(w.shell.texts_under(*message), (std::vector<std::string>{"Delete Profile", c.message, "OK"})) << c.name;
    } else {
      // Three more pulses give an unwanted message time to appear before the list is found empty.
      // This also shows that the question itself has closed.
      w.shell.world.pulses(3);
      EXPECT_TRUE(w.ui().popups().empty()) << c.name;
    }
    if (c.make_folder) {
      // Checked only where the case made a folder; for "gone" its absence would prove nothing.
      EXPECT_EQ(std::filesystem::exists(w.shell.data_dir() / "instances" / c.id), !c.deleted) << c.name;
    }
  }
}

TEST(AppAlerts, DeletingAProfileReadsThePlayDataAgain) {
  Shell w;
  w.shell.add_profile(testing::survival_profile());
  // Asks the App for its Play data on each call, so the count is that of the present snapshot and
  // not of one fetched before the deletion.
  const auto profiles = [&] { return w.shell.app->play_data()->profiles.size(); };
  ASSERT_EQ(profiles(), 1u);
  confirm_delete_profile(w.ui(), testing::survival_profile());
  const auto dialog = w.wait_popup(0);
  ASSERT_TRUE(dialog);
  w.click(*w.find(*dialog, "OK"));
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return profiles() == 0; })) << "the snapshot follows the deletion";
}

// ---- Error dialog ----------------------------------------------------------------

TEST(AppErrorDialog, DetailsDecideTheAreaAndButtons) {
  // An open folder alone brings no button: the row of buttons comes with the details. Details that
  // are blank, or equal to the message once trimmed, count as none, so " It stopped.\n" adds
  // nothing to "It stopped.".
  const struct {
    const char* name;
    std::optional<std::string> details;
    bool folder;
    std::vector<std::string> buttons;  // under the body, in order
  } cases[] = {
      {"none", std::nullopt, true, {}},
      {"blank", std::string(" \n\t \r\n"), true, {}},
      {"no folder", std::string("  line one\nline two\n"), false, {"Copy Details"}},
      {"folder", std::string("trace"), true, {"Copy Details", "Open Folder"}},
      {"the message again", std::string(" It stopped.\n"), true, {}},
  };
  for (const auto& c : cases) {
    Shell w;
    std::optional<std::filesystem::path> folder;
    if (c.folder) folder = w.shell.data_dir() / "logs";
    const auto spec = error_dialog_spec(w.ui(), "Couldn't start the game", "It stopped.", c.details, folder);
    ASSERT_TRUE(spec.custom_content) << c.name;
    EXPECT_EQ(spec.buttons, (std::vector<dori_ui::dialog::DialogButton>{{"Close", 'C'}})) << c.name;
    const NodeId body = *spec.custom_content;
    const auto children = w.ui().children(body);
    // The body has two parts without details and four with them. The first holds the warning sign
    // and the title, the third is the details area and the fourth the row of buttons, which the
    // checks below take by position.
    ASSERT_EQ(children.size(), c.buttons.empty() ? 2u : 4u) << c.name;
    EXPECT_EQ(w.shell.texts_under(children[0]), (std::vector<std::string>{"\u26A0", "Couldn't start the game"}));
    if (c.buttons.empty()) continue;
    EXPECT_TRUE(w.ui().has_class(children[2], "error-details-area")) << c.name;
    // Trimming only decides whether there are details to show. "  line one\nline two\n" keeps its
    // leading spaces and its last line break, both in the area and in the clipboard.
    EXPECT_EQ(w.ui().text(children[2]), *c.details) << "untrimmed, " << c.name;
    EXPECT_EQ(w.shell.texts_under(children[3]), c.buttons) << c.name;
    // Copy Details comes first in the row whether or not Open Folder follows it, so the first
    // child is the one to press.
    w.ui().fire_action(w.ui().children(children[3])[0]);
    EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()), *c.details) << "copied untrimmed, " << c.name;
    w.ui().destroy(body);
  }
}

// "Couldn't launch": the details wrap from their first character at the
// box's left, the box is as tall as its text, and details that repeat the
// message are not shown.
TEST(AppErrorDialog, LaunchErrorDetailsWrapFromTheirStartAndFitTheirText) {
  const std::string message = "Dori couldn't find a Fabric loader for Minecraft 1.21.4.";
  // The text is long enough to need at least two lines, which the line count below relies on.
  const std::string details =
      "for Minecraft 1.21.4 - the loader list answered with no version that runs on this Minecraft version, "
      "so the game cannot start with its mods";
  const struct {
    std::string details;
    bool shown;
  } cases[] = {{details, true}, {message, false}};
  for (const auto& c : cases) {
    Shell w;
    show_error_dialog(w.ui(), "Couldn't launch Survival", message, c.details, std::nullopt);
    const auto dialog = w.wait_popup(0);
    ASSERT_TRUE(dialog);
    w.ui().layout();
    const auto found = w.shell.texts_under(*dialog);
    EXPECT_EQ(std::count(found.begin(), found.end(), message), 1) << "the message once";
    const auto text = w.find(*dialog, c.details == message ? std::string("\x01") : c.details);
    EXPECT_EQ(text.has_value(), c.shown);
    if (!text) continue;
    const auto placed = w.ui().data_of<dori_ui::controls::LabelledLayout>(*text);
    ASSERT_TRUE(placed && placed->text_layout);
    // The drawn text equals the full details even though it takes several lines, so the line
    // breaks belong to the layout and are not written into the string.
    EXPECT_EQ(placed->display_text, c.details) << "wrapped, nothing cut";
    EXPECT_GE(placed->text_layout->lines.size(), 2u);
    const auto box = w.ui().bounds_in_window(*text);
    // text_x is measured inside the label, so it is mapped to the window before it is compared.
    // The text starts 10 pixels in from the box's left, and the next check allows 16 pixels of
    // height beyond the text, above and below together.
    EXPECT_NEAR(w.ui().local_to_window(*text).map({placed->text_x, 0}).x, box.x + 10, 1)
        << "the first character at the box's left, inside its padding";
    EXPECT_NEAR(box.height, placed->text_height + 16, 2) << "the box as tall as its text";
  }
}

TEST(AppErrorDialog, ShownOverTheShellAndItsPicture) {
  Shell w;
  show_error_dialog(w.ui(), "Couldn't start the game", "Minecraft stopped right after starting. The log below may say why.",
                    std::string("[12:00:01] [main/INFO]: Loading Minecraft 1.21.4\n"
                                "[12:00:02] [main/ERROR]: Mixin apply failed sodium.mixins.json\n"
                                "java.lang.RuntimeException: Mixin transformation failed\n"),
                    w.shell.data_dir() / "logs");
  const auto dialog = w.wait_popup(0);
  ASSERT_TRUE(dialog);
  w.shell.world.pulses(40);  // the entrance ends
  EXPECT_TRUE(w.find(*dialog, "Close"));
  // The button needs both the details and the folder that were passed above.
  EXPECT_TRUE(w.find(*dialog, "Open Folder"));
  EXPECT_TRUE(dori_ui::testing::matches_golden(w.picture(), "error_dialog_x1"));
}

// ---- Account popover -------------------------------------------------------------

TEST(AppAccountPopover, SignedOutWithNoAccounts) {
  // No account is stored and nobody is signed in, so the sign-in row takes the place of the
  // player's name and there is neither an accounts list nor a Sign out row.
  Shell w;
  account_popover(w.shell.app, w.ui(), w.shell.handles.account_slot);
  const auto panel = w.wait_popup(0);
  ASSERT_TRUE(panel);
  EXPECT_EQ(w.shell.texts_under(*panel), (std::vector<std::string>{"Sign in with Microsoft",
                                                                   "Needed to play and sync cosmetics", "Themes",
                                                                   "Add account"}));
  EXPECT_EQ(w.ui().bounds_in_scene(*panel).width, 290);
  expect_description(w.describe(*panel), "popover_account_signed_out");
}

TEST(AppAccountPopover, SignedInListsTheActiveAccountFirstAndItsPicture) {
  Shell w;
  const auto alex = session("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "Alex");
  const auto steve = session("0123456789abcdef0123456789abcdef", "Steve");
  const auto notch = session("cccccccccccccccccccccccccccccccc", "Notch");
  // Steve is stored second but active. The list shows him first and leaves the others in their
  // stored order, so Alex, Steve, Notch becomes Steve, Alex, Notch.
  w.store_accounts({alex, steve, notch}, steve.uuid);
  w.shell.sign_in();  // Steve
  account_popover(w.shell.app, w.ui(), w.shell.handles.account_slot);
  const auto panel = w.wait_popup(0);
  ASSERT_TRUE(panel);
  // Letters stand in for the heads until skins arrive; none do here.
  std::vector<std::string> texts;
  // Drops the one-letter texts shown in place of heads. The size is in bytes, and no wanted text
  // is that short.
  for (const std::string& t : w.shell.texts_under(*panel)) {
    if (t.size() > 1) texts.push_back(t);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Steve", "Dori Client player", "My profile",
                                             "Invite friends \u00b7 earn coins", "Skins", "Themes", "ACCOUNTS",
                                             "Steve", "Alex", "Notch", "Add account", "Sign out"}));
  EXPECT_TRUE(dori_ui::testing::matches_golden(w.picture(), "popover_account_x1"));
}

// The rows of the accounts list: the active one changes nothing, not even
// the store; one that left the store meanwhile still becomes the App's.
TEST(AppAccountPopover, AccountRowsSwitchOnlyToAnotherAccount) {
  // Both turns end with an unchanged file, for different reasons: Steve is active already, while
  // Alex is no longer in the store when his row is pressed.
  for (const bool active_row : {true, false}) {
    Shell w;
    const auto alex = session("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "Alex");
    const auto steve = session("0123456789abcdef0123456789abcdef", "Steve");
    w.store_accounts({alex, steve}, steve.uuid);
    w.shell.sign_in();  // Steve
    account_popover(w.shell.app, w.ui(), w.shell.handles.account_slot);
    const auto panel = w.wait_popup(0);
    ASSERT_TRUE(panel);
    // The last node of the name: the list's row (the first "Steve" heads the popover).
    const std::string wanted = active_row ? "Steve" : "Alex";
    // The walk overwrites this at each hit, so it ends on the last match in tree order. find()
    // would stop at the first "Steve", which is the heading and not a row.
    std::optional<NodeId> row;
    const std::function<void(NodeId)> walk = [&](NodeId n) {
      const dori_ui::node::Node* node = w.ui().node(n);
      if (!node) return;
      if (!node->internal && w.ui().text(n) == wanted) row = n;
      for (const NodeId child : std::vector<NodeId>(node->children)) walk(child);
    };
    walk(*panel);
    ASSERT_TRUE(row) << wanted;
    // Alex has left the store since the popover opened.
    if (!active_row) w.store_accounts({steve}, steve.uuid);
    // The file is read after the store was changed for Alex and just before the click, so the
    // comparison below sees only what the click itself writes.
    const std::filesystem::path file = w.shell.data_dir() / "config/account.json";
    const std::string stored = dori::testsupport::read_or_empty(file);
    w.click(*row);
    EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().popups().empty(); })) << wanted;
    // Lets everything the click set going come to rest before the file and the App's account are
    // read; a write that came later would otherwise be missed.
    ASSERT_TRUE(w.shell.settle_motion());
    EXPECT_EQ(dori::testsupport::read_or_empty(file), stored) << wanted;
    const auto account = w.shell.app->account();
    ASSERT_TRUE(account) << wanted;
    // For Alex this shows that the row carries its own session: the store no longer has him, yet
    // he becomes the App's account.
    EXPECT_EQ(account->username, wanted);
  }
}

// ---- Notifications popover -------------------------------------------------------

TEST(AppNotifications, NothingPending) {
  Shell w;
  notifications_popover(w.shell.app, w.ui(), w.shell.handles.top_bar->bell);
  const auto panel = w.wait_popup(0);
  ASSERT_TRUE(panel);
  EXPECT_EQ(w.shell.texts_under(*panel), (std::vector<std::string>{"NOTIFICATIONS", "You're all caught up."}));
  EXPECT_EQ(w.ui().bounds_in_scene(*panel).width, 340);
  const auto bell = w.ui().bounds_in_scene(w.shell.handles.top_bar->bell);
  const auto box = w.ui().bounds_in_scene(*panel);
  // The panel is wider than the bell, so it extends to the left from the bell's right edge.
  EXPECT_NEAR(box.x + box.width, bell.x + bell.width, 0.5) << "right edges aligned";
  EXPECT_GT(box.y, bell.y) << "below the bell";
  // With no download running there is no row to keep up to date, so the App's state holds no nodes
  // for one.
  EXPECT_FALSE(w.shell.app->state().borrow()->download_view);
  expect_description(w.describe(*panel), "popover_notifications_empty");
}

TEST(AppNotifications, RowsForEachMatter) {
  // A fixed time makes the ages of the report threads below exact, whatever the real clock says.
  const std::int64_t now = 1'750'000'000'000;
  const std::int64_t day = 86'400'000;
  NoticesView view;
  view.now_ms = now;
  dori_net::social::State social;
  social.incoming.push_back({"u1", "Kai", 0});
  dori_net::social::Friend one;
  one.username = "Mia";
  // The unread count decides the row: 1 reads "sent you a message", 3 reads "sent you 3 messages",
  // and the friend left at 0 gets no row.
  one.unread = 1;
  dori_net::social::Friend three;
  three.username = "Ola";
  three.unread = 3;
  dori_net::social::Friend none;
  none.username = "Quiet";
  social.friends = {one, three, none};
  view.social = social;
  // Two of the four threads give rows. The first is unread and has no title, so it reads "New
  // reply to your report" over "your report". The answered one and the one 15 days old are left
  // out. The last is not marked unread and shows its own title.
  view.report_threads = {
      {{"answered", false}, {"updated", now - day}, {"unread", true}},
      {{"answered", true}, {"updated", now}},
      {{"updated", now - 15 * day}},
      {{"updated", now - 2 * day}, {"title", "Crash on join"}},
  };
  view.unread_news = 1;
  view.running.push_back({"Survival", "Singleplayer", nullptr});
  // This stays set in all three cases below, so they also show which state wins: a running
  // download comes before a finished one, and a finished one before an available one.
  view.update_available = dori_system::update_service::Release{};
  view.update_available->version = "2.1.0";

  const struct {
    const char* name;
    bool downloading;
    bool ready;
    std::size_t news;
    std::vector<std::string> first;  // the texts of the update row and after
  } cases[] = {
      {"available", false, false, 1, {"Update ready", "Dori Client 2.1.0 - install now"}},
      {"ready", false, true, 2, {"Launcher 2.1.0 is ready", "Downloaded - click to restart and update"}},
      {"downloading", true, true, 1, {"Downloading Dori 2.1.0", "4.0 of 10.0 MB"}},
  };
  for (const auto& c : cases) {
    Shell w;
    NoticesView v = view;
    v.downloading = c.downloading;
    // The version, fraction and text of a download are filled in for all cases; only the
    // downloading flag decides whether they show.
    v.downloading_version = "2.1.0";
    v.download_fraction = 0.4;
    v.download_text = "4.0 of 10.0 MB";
    v.unread_news = c.news;
    if (c.ready) v.update_ready = view.update_available;
    // notices_content fills this only when it builds a download row. The second node is the label
    // with the progress text, which can then be updated without building the popover again.
    std::optional<std::pair<NodeId, NodeId>> download_view;
    const NodeId content = notices_content(w.ui(), v, download_view);
    std::vector<std::string> want{"NOTIFICATIONS"};
    want.insert(want.end(), c.first.begin(), c.first.end());
    const std::vector<std::string> rest{"Kai wants to be friends",
                                        "Open Friends to accept",
                                        "Mia sent you a message",
                                        "Open the chat",
                                        "Ola sent you 3 messages",
                                        "Open the chat",
                                        "New reply to your report",
                                        "your report",
                                        "Reply to your report",
                                        "Crash on join",
                                        c.news == 1 ? "1 new post" : "2 new posts",
                                        "Read what's new",
                                        "Survival is running",
                                        "Singleplayer \u00b7 view log"};
    // The update row stands first after the heading in all three cases, and the rest keeps one
    // order, so the wanted list is the heading, the case's own texts and then this common tail.
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(w.shell.texts_under(content), want) << c.name;
    EXPECT_EQ(download_view.has_value(), c.downloading) << c.name;
    if (download_view) {
      EXPECT_EQ(w.ui().text(download_view->second), "4.0 of 10.0 MB");
      w.ui().set_pref_width(content, 324);
      // Opening hands the content to a popover. In the other cases it was built but not opened, so
      // the test has to destroy it itself.
      shell::popover::open(w.ui(), w.shell.handles.top_bar->bell, content, 1, 340);
      w.shell.world.pulses(2);
      EXPECT_TRUE(dori_ui::testing::matches_golden(w.picture(), "popover_notifications_x1"));
    } else {
      w.ui().destroy(content);
    }
  }
}

// A thread is kept when it isn't answered and its time is at or after the clock less 14 days. Most
// cases sit right at that threshold or just beside it.
TEST(AppNotifications, ReportThreadsOfTheLastFourteenDays) {
  const std::int64_t now = 2'000'000'000'000;
  // 14 days are 14 x 86,400,000 = 1,209,600,000 ms, so the threshold here is 1,998,790,400,000. A
  // thread updated at that very millisecond is kept and one a millisecond older is not.
  const std::int64_t cutoff = now - 1'209'600'000;
  // With the clock at this value the threshold is exactly 0. That tells a time read as 0, which is
  // kept, from a negative one, which would be dropped.
  constexpr std::int64_t kAtZero = 1'209'600'000;
  const struct {
    const char* name;
    // The entries include a thread without a time, one with a text for a time, and values that
    // aren't objects. These take part in the comparison as time 0 and don't stop the filter: the
    // plain text is kept at threshold 0 and the number 7 is dropped at threshold 5.
    dori_core::Json thread;
    // The clock may be small or negative. At 1000 the threshold is -1,209,599,000, so a missing
    // time still counts as recent. At -5 it is -1,209,600,005, and the thread at -1,209,600,000
    // passes by 5 ms.
    std::int64_t now;
    bool kept;
  } cases[] = {
      {"at the cutoff", {{"updated", cutoff}}, now, true},
      {"a millisecond older", {{"updated", cutoff - 1}}, now, false},
      {"answered", {{"answered", true}, {"updated", now}}, now, false},
      {"answered false", {{"answered", false}, {"updated", now}}, now, true},
      {"no integer updated", {{"updated", "yesterday"}}, now, false},
      {"no updated, clock before 14 days", dori_core::Json::object(), 1000, true},
      {"clock before the epoch", {{"updated", -1'209'600'000}}, -5, true},
      // A clock 14 days after the epoch gives the threshold 0, 5 ms later 5.
      {"updated 0, threshold 0", {{"updated", 0}}, kAtZero, true},
      {"updated 0, threshold 5", {{"updated", 0}}, kAtZero + 5, false},
      {"unsigned above the signed range, threshold 0", {{"updated", UINT64_MAX}}, kAtZero, true},
      {"unsigned above the signed range, threshold 5", {{"updated", UINT64_MAX}}, kAtZero + 5, false},
      {"no object, threshold 0", "a text", kAtZero, true},
      {"no object, threshold 5", 7, kAtZero + 5, false},
  };
  for (const auto& c : cases) {
    // The pair of cases with UINT64_MAX pins down its value: kept at 0 rules out a wrap to -1, and
    // dropped at 5 rules out a huge time, so it counts as 0.
    EXPECT_EQ(recent_report_threads({c.thread}, c.now).size(), c.kept ? 1u : 0u) << c.name;
  }
}

TEST(AppNotifications, TheBellAndThePopoverReadOneReportList) {
  Shell w;
  // notifications_popover takes no time of its own, so the thread is dated by the real clock to
  // fall within the last 14 days.
  const std::int64_t now = dori::clock::now_millis();
  screens::report_questions::set_threads(
      {{{"unread", true}, {"answered", false}, {"updated", now}, {"title", "Crash on join"}}});
  notifications_popover(w.shell.app, w.ui(), w.shell.handles.top_bar->bell);  // refreshes the bell
  const auto panel = w.wait_popup(0);
  // The thread list outlives this test's shell. It is emptied before the first ASSERT, because a
  // failed ASSERT leaves the test at once and later tests would then find the thread.
  screens::report_questions::set_threads({});
  ASSERT_TRUE(panel);
  EXPECT_TRUE(w.ui().node(w.shell.handles.top_bar->bell_dot)->visible);
  EXPECT_EQ(w.shell.texts_under(*panel),
            (std::vector<std::string>{"NOTIFICATIONS", "New reply to your report", "Crash on join"}));
}

// A row's action closes the popover first; the ready row opens nothing while
// an update popup shows.
TEST(AppNotifications, TheReadyRowClosesThePopoverAndJoinsNoOpenPopup) {
  Shell w;
  dori_system::update_service::Release release;
  release.version = "2.1.0";
  // The mutable borrow ends with this statement, before the popover reads the state to build the
  // ready row.
  w.shell.app->state().borrow_mut()->update_ready = release;
  (void)screens::update_popup::show(w.ui(), std::nullopt, "UPDATE AVAILABLE", "", "", "", "", {});
  ASSERT_TRUE(screens::update_popup::showing());
  // The update popup is already in the list, so the popover is awaited as one more than this
  // count.
  const std::size_t before = w.ui().popups().size();
  notifications_popover(w.shell.app, w.ui(), w.shell.handles.top_bar->bell);
  const auto panel = w.wait_popup(before);
  ASSERT_TRUE(panel);
  const auto row = w.find(*panel, "Launcher 2.1.0 is ready");
  ASSERT_TRUE(row);
  w.click(*row);
  // The popup list doesn't become empty here, as the update popup stays. The popover is therefore
  // recognised by its content node.
  const auto open = [&] {
    for (const auto& p : w.ui().popups()) {
      if (p.content == *panel) return true;
    }
    return false;
  };
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !open(); })) << "the popover closed";
  EXPECT_TRUE(screens::update_popup::showing());
  const std::vector<std::string> texts = w.shell.texts();
  // Both counts are needed: the popup that was open is still there once, and the press has not
  // added one for the finished download.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "UPDATE AVAILABLE"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "UPDATE READY"), 0);
}

// ---- Play target popover ---------------------------------------------------------

TEST(AppPlayPopover, HeightLimitFollowsTheAnchor) {
  // The limit depends on how far down the anchor lies. At 500 it is 160 less, which gives 340. The
  // same step would give 140 at 300 and 540 at 700, but 160 and 440 are expected there, so the
  // limit is held at both ends. Without an anchor position it is 350.
  EXPECT_EQ(play_list_limit(std::nullopt), 350);
  EXPECT_EQ(play_list_limit(300), 160);
  EXPECT_EQ(play_list_limit(500), 340);
  EXPECT_EQ(play_list_limit(700), 440);
}

// Profiles "Profile 1" to "Profile {count}" (ids "p1"...), the later ones
// newer, on 1.21.{i % 5}.
void add_profiles(Shell& w, int count) {
  for (int i = 1; i <= count; ++i) {
    dori_core::instance::Instance p;
    p.id = "p" + std::to_string(i);
    p.name = "Profile " + std::to_string(i);
    // The remainder makes neighbouring rows differ: 12 gives 1.21.2, while 10 and 5 give 1.21.0.
    p.mc_version = "1.21." + std::to_string(i % 5);
    // The creation time is the number itself, so the popover's newest-first order is the highest
    // number first.
    p.created_at_epoch_millis = i;
    w.shell.add_profile(p);
  }
}

TEST(AppPlayPopover, TwelveTargetsShowNineRowsAndARowSelects) {
  Shell w;
  add_profiles(w, 12);
  const auto& bar = *w.shell.handles.launch_bar;
  // The empty region takes all spare height and pushes the launch bar to the bottom, as the list's
  // height is limited by how far down its anchor lies.
  const NodeId grow = w.ui().region();
  w.ui().set_vgrow(grow, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
  w.ui().insert_child(w.shell.handles.content_host, Ui::kEnd, w.ui().vbox({grow, bar.root}, 0));
  w.ui().layout();
  // Index 1 and the server below are values the choice has to replace: both the new index and the
  // cleared server are checked after the click.
  w.shell.app->state().borrow_mut()->target_index = 1;
  w.shell.app->state().borrow_mut()->play_into = "mc.example.org";

  play_popover(w.shell.app, w.ui(), bar.name);
  const auto panel = w.wait_popup(0);
  ASSERT_TRUE(panel);
  std::vector<std::string> want{"PLAY NEXT"};
  // From 12 down to 4 makes nine rows. Profiles 3 to 1 are left out, and the two buttons follow
  // the rows directly.
  for (int i = 12; i >= 4; --i) {
    want.push_back("Profile " + std::to_string(i));
    want.push_back("Fabric 1.21." + std::to_string(i % 5));
  }
  want.insert(want.end(), {"Library", "New profile"});
  EXPECT_EQ(w.shell.texts_under(*panel), want);
  expect_description(w.describe(*panel), "popover_play_12_targets");

  w.click(*w.find(*panel, "Profile 9"));
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().popups().empty(); }));
  const auto state = w.shell.app->state().borrow();
  // The launch bar's update has taken the choice by its position.
  EXPECT_EQ(state->target_index, 3u);
  ASSERT_TRUE(state->selected_target);
  EXPECT_EQ(state->selected_target->profile.name, "Profile 9");
  EXPECT_FALSE(state->play_into);
}

// The player's choice outlives the next re-selection, which would otherwise
// go back to the remembered profile.
TEST(AppPlayPopover, AChosenTargetStaysThroughTheNextReselection) {
  Shell w;
  add_profiles(w, 3);
  const auto& bar = *w.shell.handles.launch_bar;
  w.ui().insert_child(w.shell.handles.content_host, Ui::kEnd, bar.root);
  w.ui().layout();
  // A server Home chose to start into: a target chosen here lets it go.
  w.shell.app->state().borrow_mut()->play_into = "mc.example.net";
  play_popover(w.shell.app, w.ui(), bar.name);
  const auto panel = w.wait_popup(0);
  ASSERT_TRUE(panel);
  // Profile 1 is the oldest and so the last row. A fall back to the first target would select
  // Profile 3 and be noticed.
  w.click(*w.find(*panel, "Profile 1"));
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().popups().empty(); }));
  EXPECT_EQ(w.shell.app->state().borrow()->play_into, std::nullopt);
  // Asked twice, because a choice kept only until the next re-selection would pass the first time
  // and be lost the second.
  for (int i = 0; i < 2; ++i) {
    const std::optional<PlayTarget> kept = w.shell.app->sync_play_target();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->profile.name, "Profile 1") << "re-selection " << i;
  }
}

// The list is as tall as its label and rows: while they fit the room above
// the launch bar every listed row lies whole inside the viewport; a longer
// list takes all of that room and scrolls.
TEST(AppPlayPopover, TheViewportHoldsTheRowsItHasRoomFor) {
  // The counts run from a single row to more profiles than the popover lists. Whether the rows fit
  // is worked out from the measured positions and not fixed per count.
  for (const int count : {1, 3, 7, 9, 12}) {
    Shell w;
    add_profiles(w, count);
    const auto& bar = *w.shell.handles.launch_bar;
    const NodeId grow = w.ui().region();
    w.ui().set_vgrow(grow, static_cast<std::uint8_t>(dori_ui::css::Priority::Always));
    w.ui().insert_child(w.shell.handles.content_host, Ui::kEnd, w.ui().vbox({grow, bar.root}, 0));
    w.ui().layout();
    // Taken from the anchor's place before the popover opens, by the same function whose values
    // are checked above.
    const double limit = play_list_limit(w.ui().bounds_in_scene(bar.name).y);
    play_popover(w.shell.app, w.ui(), bar.name);
    const auto panel = w.wait_popup(0);
    ASSERT_TRUE(panel) << count;
    // The scrolling list is the first child of the panel's first child. A change to the popover's
    // nesting has to be followed here.
    const NodeId scroll = w.ui().children(w.ui().children(*panel).front()).front();
    const auto view = w.ui().bounds_in_scene(scroll);
    double bottom = view.y;  // where the last listed row ends
    std::size_t whole = 0;
    for (int i = count; i >= 1; --i) {
      const auto title = w.find(*panel, "Profile " + std::to_string(i));
      // With 12 profiles only the newest nine have rows, so the titles of the others aren't found
      // and are passed over.
      if (!title) continue;
      // The title sits two levels below its row. The row's box is what counts, since a row may be
      // cut while its title is still whole.
      const auto box = w.ui().bounds_in_scene(*w.ui().node(*w.ui().node(*title)->parent)->parent);
      whole += box.y >= view.y && box.y + box.height <= view.y + view.height;
      bottom = std::max(bottom, box.y + box.height);
    }
    // The bounds of rows below the viewport count too, so this is the height the list needs and
    // not what is visible. If it exceeds the limit, the viewport has to be exactly as high as the
    // limit and still hold at least seven whole rows.
    if (bottom - view.y <= limit) {
      EXPECT_EQ(whole, static_cast<std::size_t>(count)) << count << " rows fit: none is cut";
    } else {
      EXPECT_EQ(view.height, limit) << count << " rows: the list takes all its room";
      EXPECT_GE(whole, 7u) << count;
    }
  }
}

TEST(AppPlayPopover, PressingTheSwitcherOpensTheTargetsAtIt) {
  Shell w;
  add_profiles(w, 2);
  const auto& bar = *w.shell.handles.launch_bar;
  w.ui().insert_child(w.shell.handles.content_host, Ui::kEnd, bar.root);
  w.ui().layout();
  // Goes through the pointer and not through play_popover, so it also covers the launch bar's own
  // wiring of the switcher.
  w.click(bar.switcher);
  const auto panel = w.wait_popup(0);
  ASSERT_TRUE(panel);
  EXPECT_EQ(w.shell.texts_under(*panel),
            (std::vector<std::string>{"PLAY NEXT", "Profile 2", "Fabric 1.21.2", "Profile 1", "Fabric 1.21.1",
                                      "Library", "New profile"}));
  // Anchored at the switcher: a second press closes it.
  w.click(bar.switcher);
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().popups().empty(); }));
}

TEST(AppPlayPopover, ListsTheAppsPlayDataNotTheDisk) {
  Shell w;
  add_profiles(w, 1);
  // On disk only: the App's Play data has not been read again.
  dori_core::instance::Instance later = testing::survival_profile();
  later.id = "later";
  // Saved straight to the data folder, past add_profile, so the App isn't told about it. If the
  // popover read the folder, "later" would appear in the list.
  ASSERT_TRUE(dori_core::instance::Instance::save(w.shell.data_dir(), later));
  // The launch bar isn't placed in the window here, so the bell serves as an anchor that has a
  // position.
  play_popover(w.shell.app, w.ui(), w.shell.handles.top_bar->bell);
  const auto panel = w.wait_popup(0);
  ASSERT_TRUE(panel);
  EXPECT_EQ(w.shell.texts_under(*panel),
            (std::vector<std::string>{"PLAY NEXT", "Profile 1", "Fabric 1.21.1", "Library", "New profile"}));
}

TEST(AppPlayPopover, NoTargetsShowOnlyTheButtons) {
  Shell w;
  play_popover(w.shell.app, w.ui(), w.shell.handles.top_bar->bell);
  const auto panel = w.wait_popup(0);
  ASSERT_TRUE(panel);
  // Without targets the "PLAY NEXT" heading goes as well, not just the rows.
  EXPECT_EQ(w.shell.texts_under(*panel), (std::vector<std::string>{"Library", "New profile"}));
}

// ---- Profile code dialogs ----------------------------------------------------------

TEST(AppProfileCode, ShareNoteCountsTheLeftOutFiles) {
  EXPECT_EQ(screens::profile_code::share_note(0), "The code works for 180 days.");
  // The count changes the verb and the pronoun too: "isn't" and "it's" for 1, "aren't" and
  // "they're" for 5. With 0 the whole first sentence is left out.
  EXPECT_EQ(screens::profile_code::share_note(1),
            "1 file isn't on Modrinth, so it's not in the code. The code works for 180 days.");
  EXPECT_EQ(screens::profile_code::share_note(5),
            "5 files aren't on Modrinth, so they're not in the code. The code works for 180 days.");
}

TEST(AppProfileCode, ShareDialogMakesACode) {
  namespace pc = screens::profile_code;
  Shell w;
  dori_core::instance::Instance profile = testing::survival_profile();
  pc::show_share(w.ui(), profile);
  const auto dialog = w.wait_popup(0);
  ASSERT_TRUE(dialog);
  const NodeId make = *w.find(*dialog, "Make code");
  EXPECT_TRUE(w.find(*dialog, "Share \"Survival\""));
  // No session with the service here: the failure, and the button again.
  w.ui().fire_action(make);
  // The text changes within the action itself, before any pulse. The failure arrives later, which
  // is why the next check waits for the old text to return.
  EXPECT_EQ(w.ui().text(make), "Making...");
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().text(make) == "Make code"; }));
  EXPECT_FALSE(w.ui().node(make)->disabled);
  EXPECT_TRUE(w.find(*dialog, "Couldn't make a code: Not connected to the Dori server yet - try again in a moment"));

  // A code arriving: shown at full size without motion, copied at once.
  const auto body = w.ui().node(make)->parent;
  ASSERT_TRUE(body);
  // The share dialog's parts are taken by their position in the body, so a part added or moved
  // there shifts these indexes. The row at 4 holds the code and its copy button, and 5 is the
  // note.
  const auto kids = w.ui().children(*body);
  const NodeId include = kids[2];
  const auto row = w.ui().children(kids[4]);
  // Built by hand so that share_done can be given a result directly, without an answer from the
  // service. The order must match the fields of ShareNodes.
  const pc::ShareNodes nodes{make, include, row[0], row[1], kids[5]};
  pc::share_done(w.ui(), nodes, pc::SharedCode{"DORI-ABC123", 5}, false);
  EXPECT_FALSE(w.ui().node(make)->visible);
  EXPECT_TRUE(w.ui().node(include)->disabled);
  EXPECT_EQ(w.ui().text(row[0]), "DORI-ABC123");
  EXPECT_TRUE(w.ui().node(row[0])->visible);
  // The last argument of share_done turned motion off, so the code has its full scale in the same
  // call and no pulses are needed.
  EXPECT_EQ(w.ui().node(row[0])->scale_x, 1);
  EXPECT_EQ(w.ui().text(row[1]), "Copied");
  EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()), "DORI-ABC123");
  EXPECT_EQ(w.ui().text(kids[5]), pc::share_note(5));

  // Once the button is gone a late result changes nothing.
  w.ui().destroy(*dialog);
  // The node ids now refer to nodes that are gone. There is nothing left to inspect, so the test
  // passes if the call returns without touching them.
  pc::share_done(w.ui(), nodes, dori::Error("late"), false);
}

TEST(AppProfileCode, JoinDialogLooksUpOnReturnUnlessBusy) {
  namespace pc = screens::profile_code;
  Shell w;
  pc::show_join(w.ui(), nullptr);
  const auto dialog = w.wait_popup(0);
  ASSERT_TRUE(dialog);
  const NodeId look_up = *w.find(*dialog, "Look up");
  // The field is reached from the button, as the first child of their common row, and the status
  // as the last child of the body around that row.
  const NodeId field = w.ui().children(w.ui().node(look_up)->parent.value()).front();
  EXPECT_EQ(w.ui().node(field)->type_name, "TextField");
  const NodeId row = w.ui().node(field)->parent.value();
  const NodeId status = w.ui().children(w.ui().node(row)->parent.value()).back();
  // The disabled button is the sign that a look-up is running. Return in the field doesn't pass
  // through the button, so the field's action has to respect that state itself.
  w.ui().set_disable(look_up, true);
  w.ui().fire_action(field);
  EXPECT_EQ(w.ui().text(status), "") << "Return while busy does nothing";
  w.ui().set_disable(look_up, false);
  // Lower case, spaces around it, and five characters after the dash where the example in the
  // expected answer has six.
  w.ui().set_input_text(field, " dori-7xk2q ");
  w.ui().fire_action(field);
  EXPECT_EQ(w.ui().text(status), "Looking it up...");
  EXPECT_TRUE(w.ui().node(look_up)->disabled);
  // The button coming back marks the end of the look-up; only then does the status hold the answer
  // in place of "Looking it up...".
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return !w.ui().node(look_up)->disabled; }));
  EXPECT_EQ(w.ui().text(status), "A profile code looks like DORI-7XK2Q9");
}

// ---- Coins pill ------------------------------------------------------------------

TEST(AppCoins, PillText) {
  // A negative balance means that none is known and gives a dash, while 0 is a real balance and is
  // written as 0. The largest 32-bit value is the longest text and checks that the commas are
  // right in all groups.
  const struct {
    std::int32_t balance;
    const char* text;
  } cases[] = {{-1, "\u2013"}, {-7, "\u2013"}, {0, "0"}, {999, "999"}, {1000, "1,000"},
               {1234567, "1,234,567"}, {2147483647, "2,147,483,647"}};
  for (const auto& c : cases) EXPECT_EQ(coin_text(c.balance), c.text) << c.balance;
}

// Signing in, a token and the service are all needed for the balance of 1234 to pass through;
// otherwise the result is -1, which coin_text turns into the dash. The testing case passes without
// a token or the service.
TEST(AppCoins, BalanceShownOnlyWhenTheServiceMayAnswer) {
  const struct {
    const char* name;
    bool signed_in, testing, token, service_on;
    std::int32_t want;
  } cases[] = {
      {"signed out", false, true, true, true, -1},
      {"no token", true, false, false, true, -1},
      {"service off", true, false, true, false, -1},
      {"signed in", true, false, true, true, 1234},
      {"testing without token", true, true, false, false, 1234},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_balance(c.signed_in, c.testing, c.token, c.service_on, 1234), c.want) << c.name;
  }
}

TEST(AppCoins, RefreshWritesThePill) {
  Shell w;
  const NodeId label = w.shell.handles.top_bar->coins_label;
  const auto& net = *w.shell.app->net();
  // The balance is in the store before anybody signs in, so the dash checked next comes from being
  // signed out and not from a missing balance.
  dori_net::social::store::apply_balance(*net.store, dori_core::Json{{"balance", 1234567}});
  refresh_coins(w.shell.app, w.ui());
  EXPECT_EQ(w.ui().text(label), "\u2013") << "signed out";

  w.shell.sign_in();
  // sign_in() alone isn't relied on for this: the token is set separately, as the balance shows
  // only with one.
  net.core->token->set("token");
  refresh_coins(w.shell.app, w.ui());
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().text(label) == "1,234,567"; }));

  // The account, the token and the stored balance all stay as they were, so the return to the dash
  // can only come from the changed setting, which the refresh reads again.
  dori::testsupport::write_file(w.shell.data_dir() / "config" / "network.json", R"({"serverUrl": ""})");
  refresh_coins(w.shell.app, w.ui());
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().text(label) == "\u2013"; })) << "service off";
}

}  // namespace
}  // namespace dori_launcher::app
