// The keys of the forms a player fills in, as the keyboard delivers them:
// who has the focus when a form opens, where typed text goes, what Enter
// and Escape do; and the focus ring Tab draws on a page's tabs and a form's
// buttons, which moves none of its neighbours.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/find_profile.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/crash/launcher_errors.hpp"
#include "dori/launcher/screens/customize/first_run.hpp"
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"
#include "dori/launcher/screens/profile/install/dialog.hpp"
#include "dori/launcher/screens/profile/page.hpp"
#include "dori/launcher/screens/profile/profile_code.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/launcher/screens/profile/settings/parts.hpp"
#include "dori/launcher/screens/servers/dialogs.hpp"
#include "dori/launcher/screens/tester/popups.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/system/tester.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/event/routing.hpp"
#include "start/primary_click.hpp"
#include "start/sign_in_world.hpp"

namespace dori_launcher::testing {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace key = dori_ui::event::key;

struct OpenForm {
  SignInWorld w;
  std::size_t window = 0;  // the one the form takes keys in
  std::size_t servers_before = 0;
  std::optional<std::string> installed;  // the version Install handed over
  int version_changed = 0;               // the version card's calls back

  OpenForm() : w(false) {}
  Ui& ui() { return w.ui(); }
  std::size_t main() const { return w.shell.handles.window; }
  void press(dori_ui::event::Key k, dori_ui::event::Modifiers m = {}) {
    dori_ui::event::handle_key_event(ui(), window, k, true, m);
    dori_ui::event::handle_key_event(ui(), window, k, false, m);
  }
  // The focus owner as the player reads it: a text field, a button's text,
  // or a box without text by its last style class.
  std::string focus_owner() {
    const std::optional<NodeId> focused = ui().focused_node(window);
    if (!focused) return "nothing";
    const dori_ui::node::Node* n = ui().node(*focused);
    if (n && n->kind.tag() == dori_ui::node::KindTag::TextInput) return "a text field";
    const std::string text = ui().text(*focused);
    if (text.empty() && n && !n->classes.empty()) return "." + n->classes.back();
    return text;
  }
  std::string focused_text() {
    const std::optional<NodeId> focused = ui().focused_node(window);
    return focused ? ui().text(*focused) : "";
  }
  // The main window shows no dialog any more.
  bool no_dialog() {
    return w.world().pulse_until([&] { return ui().windows()[main()].layers.empty(); });
  }
  // No open window shows the text any more.
  bool gone(const std::string& text) {
    return w.world().pulse_until([&] {
      for (const dori_ui::ui::Window& win : ui().windows()) {
        if (win.open && find_text(ui(), win.root, text)) return false;
      }
      return true;
    });
  }
  bool shows(const std::string& text) {
    return w.world().pulse_until([&] {
      for (std::size_t i = 0; i < ui().windows().size(); ++i) {
        const dori_ui::ui::Window& win = ui().windows()[i];
        if (!win.open) continue;
        if (find_text(ui(), win.root, text)) return true;
        for (const NodeId layer : win.layers) {
          if (find_text(ui(), layer, text)) return true;
        }
      }
      return false;
    });
  }
  // The last open window of that title.
  std::size_t window_titled(const std::string& title) {
    for (std::size_t i = ui().windows().size(); i-- > 0;) {
      if (ui().windows()[i].open && ui().windows()[i].spec.title == title) return i;
    }
    ADD_FAILURE() << title;
    return main();
  }
  // No tester popup lies over the main window any more.
  bool no_tester_popup() {
    return w.world().pulse_until([&] { return ui().lookup_all(w.shell.handles.window_root, ".tester-dim").empty(); });
  }
  // A restart of the launcher was asked for.
  bool restart_asked() {
    const auto log = dori::testsupport::read_or_empty(dori_system::update_service::update_log_path(w.app()->env()));
    return log.find("[restart]") != std::string::npos;
  }
  std::vector<dori_core::settings::SavedServer> servers() {
    return dori_core::settings::SavedServer::load_all(w.shell.data_dir());
  }
  std::vector<std::string> profile_names() {
    std::vector<std::string> out;
    for (const auto& p : dori_core::instance::list(w.shell.data_dir())) out.push_back(p.name.value_or(""));
    return out;
  }
};

// A card of the onboarding over the main window, kept for the checks.
screens::onboarding::StatePtr& onboarding_card() {
  static screens::onboarding::StatePtr card;
  return card;
}

// The launcher's own bug report window, after a failed start or not.
void open_bug_report(OpenForm& f, bool start_failure) {
  screens::launcher_errors::Report report;
  report.details = "panic at here: boom";
  screens::launcher_errors::show_report_dialog(f.ui(), report, start_failure);
  f.window = f.window_titled("Send a bug report");
}
// Enter in its description box starts a new line; the window stays.
bool new_line_in_bug_report(OpenForm& f) {
  return f.ui().windows()[f.window].open && f.focused_text() == "clicked Play\n";
}

// The version change card over the content, for the profile "Survival".
void open_version_card(OpenForm& f) {
  f.w.shell.add_profile(survival_profile());
  screens::instance_settings::open_version_change(
      f.ui(), survival_profile(), std::make_shared<const std::function<void(Ui&)>>([&f](Ui&) { ++f.version_changed; }),
      f.w.shell.handles.content_host);
}
bool version_card_shown(OpenForm& f) {
  return !f.ui().lookup_all(f.w.shell.handles.content_host, ".migrate-card").empty();
}
bool version_card_gone(OpenForm& f) { return f.w.world().pulse_until([&] { return !version_card_shown(f); }); }
// Its plan for the newest version, once the check is over.
void open_version_plan(OpenForm& f) {
  open_version_card(f);
  const std::vector<NodeId> tiles = f.ui().lookup_all(f.w.shell.handles.content_host, ".migrate-target");
  ASSERT_FALSE(tiles.empty());
  primary_click(f.ui(), tiles.front());
  ASSERT_TRUE(f.shows("No mods to move - packs and settings come along."));
}
// "Done": the card goes and the page under it reads the profiles again.
bool version_card_done(OpenForm& f) { return version_card_gone(f) && f.version_changed == 1; }
// Its last screen, after the copy for the newest version was made.
bool version_copy_made(OpenForm& f) { return f.shows("\"Survival (26.3)\" is on 26.3"); }

struct FormCase {
  const char* name;
  std::function<void(OpenForm&)> open;    // opens the form, sets `window`
  const char* focus_owner;            // on open
  const char* typed;                  // into the focused field; none for a form without one
  std::function<bool(OpenForm&)> entered;  // Enter's result
  std::function<bool(OpenForm&)> escaped;  // Escape's result
};

const FormCase kFormCases[] = {
    {"New Profile", [](OpenForm& f) { screens::instance_edit::create_new(f.ui()); }, "a text field", "My World",
     [](OpenForm& f) {
       return f.w.world().pulse_until([&] { return f.profile_names() == std::vector<std::string>{"My World"}; });
     },
     [](OpenForm& f) { return f.no_dialog() && f.profile_names().empty(); }},
    {"Edit Profile",
     [](OpenForm& f) {
       f.w.shell.add_profile(survival_profile());
       screens::instance_edit::edit(f.ui(), survival_profile());
       // Everything chosen: typing replaces the name.
       f.press(key::kA, {false, true, false, false});
       f.ui().modifiers() = {};  // Ctrl let go
     },
     "a text field", "My World",
     [](OpenForm& f) {
       return f.w.world().pulse_until([&] {
         return app::find_profile(f.w.shell.data_dir(), "survival").value().name == "My World";
       });
     },
     [](OpenForm& f) {
       return f.no_dialog() && app::find_profile(f.w.shell.data_dir(), "survival").value().name == "Survival";
     }},
    {"Add Server",
     [](OpenForm& f) {
       f.servers_before = f.servers().size();
       const auto handle = screens::servers::add_server_dialog(f.ui());
       // The address is there; the name is typed.
       f.ui().set_input_text(f.ui().lookup_all(handle.pane, ".text-field").at(1), "play.localhost");
     },
     "a text field", "My World",
     [](OpenForm& f) {
       return f.w.world().pulse_until([&] {
         const auto saved = f.servers();
         return saved.size() == f.servers_before + 1 && saved.back().name == "My World" &&
                saved.back().host == "play.localhost";
       });
     },
     [](OpenForm& f) { return f.no_dialog() && f.servers().size() == f.servers_before; }},
    {"Add a profile from a code", [](OpenForm& f) { screens::profile_code::show_join(f.ui(), nullptr); }, "a text field",
     "DORI-7XK2Q9",
     // The look-up starts, and the dialog stays for its answer.
     [](OpenForm& f) { return f.shows("Looking it up...") && !f.ui().windows()[f.main()].layers.empty(); },
     [](OpenForm& f) { return f.no_dialog(); }},
    // Its bar only closes: "Make code" is what it offers.
    {"Share profile", [](OpenForm& f) { screens::profile_code::show_share(f.ui(), survival_profile()); }, "Make code",
     nullptr,
     // A code is being made, or the failure to make one shows.
     [](OpenForm& f) {
       return f.w.world().pulse_until([&] {
         for (const std::string& t : f.w.shell.texts()) {
           if (t == "Making..." || t.starts_with("Couldn't make a code")) return true;
         }
         return false;
       });
     },
     [](OpenForm& f) { return f.no_dialog(); }},
    {"Install a mod",
     [](OpenForm& f) {
       dori_core::modrinth::ProjectVersion version;
       version.id = "v1";
       version.project_id = "P1";
       version.version_number = "0.6.0";
       screens::instance::install::open_dialog(
           f.ui(), f.w.shell.handles.window_root, survival_profile(), "Sodium", {version}, std::nullopt, std::nullopt,
           [&f](Ui&, const screens::instance::install::Picked& picked) { f.installed = picked.version.id; });
     },
     "Install", nullptr,
     [](OpenForm& f) { return f.gone("Install Sodium") && f.installed == "v1"; },
     [](OpenForm& f) { return f.gone("Install Sodium") && !f.installed; }},
    {"What's new in a tester build",
     [](OpenForm& f) {
       screens::tester::window::state() = {};
       screens::tester::popups::show_whats_new(f.ui(), dori_core::Json::parse(R"({"test":[1]})"));
     },
     "Start testing", nullptr,
     // The tester window opens in the popup's place.
     [](OpenForm& f) {
       const auto tester = screens::tester::window::state().window;
       return f.no_tester_popup() && tester && f.ui().windows()[*tester].open;
     },
     // "Later".
     [](OpenForm& f) { return f.no_tester_popup() && !screens::tester::window::state().window; }},
    {"Restart into a tester build",
     [](OpenForm& f) {
       dori_system::tester::lock_last_unpacked().version = "9.0.0";
       screens::tester::popups::show_restart(f.ui(), dori_core::Json::parse(R"({"version":"9.0.0"})"));
     },
     "Restart now", nullptr,
     // This test's launcher is no installed one: the restart is asked for and goes no further.
     [](OpenForm& f) { return f.restart_asked(); },
     // "Later".
     [](OpenForm& f) { return f.no_tester_popup() && !f.restart_asked(); }},
    {"Send a bug report", [](OpenForm& f) { open_bug_report(f, false); }, "a text field", "clicked Play",
     new_line_in_bug_report,
     // "Close".
     [](OpenForm& f) { return !f.ui().windows()[f.window].open && !f.ui().quit_requested(); }},
    {"Send a bug report after a failed start", [](OpenForm& f) { open_bug_report(f, true); }, "a text field",
     "clicked Play", new_line_in_bug_report,
     // "Quit".
     [](OpenForm& f) { return !f.ui().windows()[f.window].open && f.ui().quit_requested(); }},
    {"Sign-in window",
     [](OpenForm& f) { f.window = screens::account::sign_in::build_browser(f.w.app(), f.ui(), "Sign in to play.").window; },
     "Sign in with Microsoft", nullptr, [](OpenForm& f) { return f.shows("Finish signing in in your browser"); },
     [](OpenForm& f) { return !f.ui().windows()[f.window].open; }},
    {"Change Minecraft version", open_version_card, ".migrate-card", nullptr,
     // Nothing to confirm among the tiles: the card stays, and Tab goes round
     // its own parts, the tiles' scroll pane and Cancel.
     [](OpenForm& f) {
       std::vector<std::string> ring;
       for (int i = 0; i < 4; ++i) {
         f.press(key::kTab);
         ring.push_back(f.focus_owner());
       }
       return version_card_shown(f) &&
              ring == std::vector<std::string>{".migrate-scroll", "Cancel", ".migrate-scroll", "Cancel"};
     },
     version_card_gone},
    {"Change Minecraft version, its plan", open_version_plan, "Move to 26.3", nullptr, version_copy_made,
     // "Back" to the tiles.
     [](OpenForm& f) { return f.shows("Change Minecraft version") && f.focus_owner() == ".migrate-card"; }},
    {"Change Minecraft version, its outcome",
     [](OpenForm& f) {
       open_version_plan(f);
       f.press(key::kEnter);
       ASSERT_TRUE(version_copy_made(f));
     },
     "Done", nullptr,
     // "Done", either way.
     version_card_done, version_card_done},
    {"Onboarding", [](OpenForm& f) { onboarding_card() = screens::customize::first_run_look_step(f.ui(), {}, 0); },
     "Sign in with Microsoft", nullptr,
     // The sign-in window opens.
     [](OpenForm& f) { return f.shows("Finish signing in in your browser"); },
     // "Skip for now": the one step is passed and the card goes.
     [](OpenForm& f) {
       const NodeId card = *onboarding_card()->overlay;
       return onboarding_card()->sign_in_skipped && f.w.world().pulse_until([&] { return !f.ui().live(card); });
     }},
};

TEST(FormKeys, FocusOnOpenTypedTextEnterAndEscape) {
  for (const FormCase& c : kFormCases) {
    for (const bool enter : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (enter ? ", Enter" : ", Escape"));
      OpenForm f;
      f.window = f.main();
      c.open(f);
      EXPECT_EQ(f.focus_owner(), c.focus_owner);
      if (c.typed) {
        dori_ui::event::handle_typed_text(f.ui(), f.window, c.typed);
        EXPECT_EQ(f.focused_text(), c.typed);
      }
      f.press(enter ? key::kEnter : key::kEscape);
      EXPECT_TRUE(enter ? c.entered(f) : c.escaped(f));
      onboarding_card().reset();
      screens::tester::window::state() = {};
      dori_system::tester::lock_last_unpacked().version = std::nullopt;
    }
  }
}

// An alert shown over the welcome card and closed gives the card its focus
// back: Escape then still takes the card's way out, "Skip for now".
TEST(FormKeys, EscapeSkipsTheWelcomeCardAfterAnAlertOverIt) {
  for (const auto close_key : {key::kEnter, key::kEscape}) {
    SCOPED_TRACE(close_key == key::kEnter ? "the alert closed with Enter" : "the alert closed with Escape");
    OpenForm f;
    f.window = f.main();
    onboarding_card() = screens::customize::first_run_look_step(f.ui(), {}, 0);
    f.w.app()->show_message(f.ui(), "Sign-in failed", "Something went wrong.");
    ASSERT_TRUE(f.shows("Something went wrong."));
    f.press(close_key);
    ASSERT_TRUE(f.no_dialog());
    EXPECT_EQ(f.focus_owner(), "Sign in with Microsoft");
    const NodeId card = *onboarding_card()->overlay;
    f.press(key::kEscape);
    EXPECT_TRUE(onboarding_card()->sign_in_skipped);
    EXPECT_TRUE(f.w.world().pulse_until([&] { return !f.ui().live(card); }));
    onboarding_card().reset();
  }
}

// The box of every node under `root`, in its window.
using Boxes = std::vector<std::pair<NodeId, dori_ui::ui::Bounds>>;
void collect_boxes(Ui& ui, NodeId root, Boxes& out) {
  const dori_ui::node::Node* n = ui.node(root);
  if (!n) return;
  out.emplace_back(root, ui.bounds_in_window(root));
  for (const NodeId child : n->children) collect_boxes(ui, child, out);
}
Boxes boxes_under(Ui& ui, NodeId root) {
  ui.layout();
  Boxes out;
  collect_boxes(ui, root, out);
  return out;
}

struct RingCase {
  const char* name;
  std::function<void(OpenForm&)> open;  // opens the page or form, sets `window`
  std::size_t rings;                    // the buttons Tab reaches at least
};

const RingCase kRingCases[] = {
    {"the profile page's tabs",
     [](OpenForm& f) {
       f.w.shell.add_profile(survival_profile());
       f.w.app()->navigate(f.ui(), "profile");
     },
     screens::instance::kTabNames.size()},
    {"Home's chips",
     [](OpenForm& f) {
       f.w.shell.add_profile(survival_profile());
       f.w.shell.save_servers({{"Maple", "play.localhost", 25565}});
       f.w.app()->navigate(f.ui(), "home");
     },
     3},
    {"Profile settings",
     [](OpenForm& f) {
       f.w.shell.add_profile(survival_profile());
       screens::instance_settings::show(f.ui(), survival_profile(), nullptr);
     },
     3},
    {"New Profile", [](OpenForm& f) { screens::instance_edit::create_new(f.ui()); }, 2},
    {"Add Server", [](OpenForm& f) { screens::servers::add_server_dialog(f.ui()); }, 2},
    {"Sign-in window",
     [](OpenForm& f) {
       f.window = screens::account::sign_in::build_browser(f.w.app(), f.ui(), "Sign in to play.").window;
     },
     2},
    {"Onboarding", [](OpenForm& f) { onboarding_card() = screens::customize::first_run_look_step(f.ui(), {}, 0); }, 2},
};

// Tab goes round the page or form once; each button it rings shows its ring,
// and every box in the window is where it was before any ring showed.
TEST(TabFocus, TheRingOfTabMovesNoNeighbour) {
  for (const RingCase& c : kRingCases) {
    SCOPED_TRACE(c.name);
    OpenForm f;
    f.window = f.main();
    c.open(f);
    ASSERT_TRUE(f.w.shell.settle_motion());
    const dori_ui::ui::Window& win = f.ui().windows()[f.window];
    const NodeId root = win.layers.empty() ? win.root : win.layers.back();
    const Boxes before = boxes_under(f.ui(), root);
    std::vector<NodeId> ringed;
    for (int i = 0; i < 400; ++i) {
      f.press(key::kTab);
      const std::optional<NodeId> focused = f.ui().focused_node(f.window);
      ASSERT_TRUE(focused);
      if (!ringed.empty() && *focused == ringed.front()) break;  // round once
      const dori_ui::node::Node* n = f.ui().node(*focused);
      if (!f.ui().has_class(*focused, "button") && !f.ui().has_class(*focused, "toggle-button")) continue;
      std::string classes;
      for (const std::string& cls : n->classes) classes += "." + cls;
      SCOPED_TRACE("ringed: \"" + f.ui().text(*focused) + "\" " + classes);
      ringed.push_back(*focused);
      const Boxes after = boxes_under(f.ui(), root);
      EXPECT_TRUE((n->state & dori_ui::node::kFocusVisible) != 0 && n->computed->effect != nullptr);
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t k = 0; k < before.size(); ++k) {
        const auto& [id, box] = before[k];
        EXPECT_EQ(after[k], before[k]) << "\"" << f.ui().text(id) << "\" moved from " << box.x << "," << box.y << " "
                                       << box.width << "x" << box.height << " to " << after[k].second.x << ","
                                       << after[k].second.y << " " << after[k].second.width << "x"
                                       << after[k].second.height;
      }
    }
    EXPECT_GE(ringed.size(), c.rings);
    onboarding_card().reset();
  }
}

}  // namespace
}  // namespace dori_launcher::testing
