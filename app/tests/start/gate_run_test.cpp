// The gate run headless in a home inside the throw-away folder: the
// refusals and exit codes, the default steps and an empty list, the gate
// script's lines and frame counts, the step names it knows and the ones
// that stay unknown, and the demo data.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/client_import/source.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/customize/page.hpp"
#include "dori/launcher/screens/home/player.hpp"
#include "dori/launcher/screens/news/editor.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/settings/launcher_tour.hpp"
#include "dori/launcher/screens/store/view/page.hpp"
#include "dori/launcher/scripted/gate_a.hpp"
#include "dori/launcher/scripted/gate_c.hpp"
#include "dori/launcher/scripted/gate_flow.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/gate_fixture.hpp"
#include "start/owner_world.hpp"
#include "start/wing_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::ScopedEnv;
using dori_ui::ui::Ui;
using dori_ui::node::NodeId;

// A start whose data folder lies below `below` in the temporary home.
struct GateWorld {
  StartWorld world;
  dori::testsupport::TempDir out;

  // Builds what a start hands to the gate. The argument decides whether the data folder lies in
  // the part of the home that the gate accepts, which is how the tests choose between a run and a
  // refusal.
  app::StartRecord record(const fs::path& below) {
    app::StartRecord r;
    r.env = world.env();
    // Both folders are set before the services are made from the environment in the lines below.
    // In the other order the services would be given the paths of the plain test home.
    r.env.data_dir = world.home.path() / below / ".dado-divovu";
    r.env.game_data_dir = r.env.data_dir;
    r.net = make_service_context(r.env, std::make_shared<UiHooks>(world.ui.waker()), {});
    r.update_context = dori_system::update_service::UpdateService::create(r.env, {}, nullptr);
    return r;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out.path())) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to compare with a written
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Two refusals share the exit code 2 and differ in what they print: a home outside the gate folder
// is explained, an output folder that cannot be made is not.
TEST(GateRun, OutsideTheGateHomeOrWithoutItsFolderTheRunEndsWithTwo) {
  GateWorld g;
  std::string printed =
      stderr_of([&] { EXPECT_EQ(gate_a::run(g.world.ui, g.record("Users/x"), g.out.path() / "o"), 2); });
  EXPECT_EQ(printed, "the gate only runs with HOME inside ~/.cache/dori-rs-gate/app\n");
  // The home is checked before the output folder is made, so a refused run leaves nothing behind.
  EXPECT_FALSE(fs::exists(g.out / "o"));
  // A folder that cannot be made: silent.
  dori::testsupport::write_file(g.out / "file", "x");
  printed = stderr_of([&] {
    EXPECT_EQ(gate_a::run(g.world.ui, g.record(".cache/dori-rs-gate/app/b"), (g.out / "file/o").string()), 2);
  });
  EXPECT_EQ(printed, "");
}

TEST(GateRun, AnEmptyStepListIsOneUnknownStepAndAnUnreadableScriptIsSilent) {
  GateWorld g;
  const ScopedEnv steps("DORI_GATE_STEPS", "");
  const ScopedEnv script("DORI_GATE_SCRIPT", (g.out / "missing.txt").string());
  // Starts as a value that the run does not return on success, so the check for 0 shows that the
  // code came from the run.
  int code = -1;
  const std::string printed =
      stderr_of([&] { code = gate_a::run(g.world.ui, g.record(".cache/dori-rs-gate/app/b"), g.out.path().string()); });
  EXPECT_EQ(code, 0);
  // An unknown step is told and passed over; the run still ends with 0.
  EXPECT_EQ(lines_starting(printed, "unknown step"), std::vector<std::string>{"unknown step "});
  // The splash is taken before the first step, so its two files are there even when no step was
  // known.
  EXPECT_EQ(g.files(), (std::vector<std::string>{"00-splash.json", "00-splash.png"}));
}

TEST(GateRun, WithoutAStepListTheDefaultStepsLeaveTheirFiles) {
  GateWorld g;
  // Taking the variable away is what selects the default steps; a list that is set but empty is a
  // different case, tested above.
  const ScopedEnv steps("DORI_GATE_STEPS", std::nullopt);
  const ScopedEnv script("DORI_GATE_SCRIPT", std::nullopt);
  EXPECT_EQ(gate_a::run(g.world.ui, g.record(".cache/dori-rs-gate/app/b"), g.out.path().string()), 0);
  // The splash and three steps, each with a picture and a description, make eight files.
  EXPECT_EQ(g.files(),
            (std::vector<std::string>{"00-splash.json", "00-splash.png", "01-home.json", "01-home.png",
                                      "01a-library.json", "01a-library.png", "03-settings.json", "03-settings.png"}));
}

// Counts the pulses: one key frame per 16 ms of launcher time.
struct PulseCounter {
  Ui& ui;
  // The action of the key frame holds a share of its own, so the number it counts in stays alive
  // as long as either side needs it.
  std::shared_ptr<std::uint32_t> count = std::make_shared<std::uint32_t>(0);
  std::size_t index;
  explicit PulseCounter(Ui& u)
      : ui(u),
        index(u.timeline({dori_ui::anim::KeyFrame{16, {}, dori_ui::anim::make_action([c = count](Ui&) { ++*c; })}})) {
    // A negative count repeats the one-frame timeline without end, so it goes on counting however
    // long the script runs.
    ui.animation(index)->set_cycle_count(-1);
    ui.play(index);
  }
  // The shell lives through all cases while each case makes a new counter. Without the removal the
  // old timelines would go on running beside the new one.
  ~PulseCounter() { ui.remove_animation(index); }
  // Returns the pulses since the last call and starts again from zero.
  std::uint32_t take() { return std::exchange(*count, 0); }
};

// Frame counts are compared exactly, so a change to the time a script spends before its first line
// or after each line shows up here and needs new numbers.
TEST(GateScript, WaitsAreMillisecondsOfFramesAndEveryLineEndsInItsFiles) {
  GateShell g;
  // Waits are divided into whole frames: 40 ms gives 2, 15 ms gives none. The third line adds 56
  // frames although its wait has no number and its dialog does not exist. In the last text one
  // line is commented out and one has no blank between name and commands, so neither writes a file
  // and only the 375 at the start remain.
  const struct {
    const char* text;
    std::uint32_t frames;
    std::vector<std::string> files;
  } cases[] = {
      // Home first (375), the wait (40 / 16 = 2), then 162.
      {"name wait:40\n", 375 + 2 + 162, {"name.json", "name.png"}},
      {"name wait:15\r\n", 375 + 162, {"name.json", "name.png"}},
      {"name wait:x;dlg:nope\n", 375 + 56 + 162, {"name.json", "name.png"}},
      {"# name wait:40\nnoblank\n\n", 375, {}},
  };
  for (const auto& c : cases) {
    const dori::testsupport::TempDir out;
    // Made right before the script, so the count holds no pulse from the setup.
    PulseCounter counter(g.ui());
    gate_a::run_script(g.ui(), g.shell.app, out.path().string(), c.text);
    // Read before the wait for the files, so that only what the script itself ran is counted.
    EXPECT_EQ(counter.take(), c.frames) << c.text;
    g.written();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.files) << c.text;
  }
}

TEST(GateSteps, TheStepsItKnowsAndTheOnesThatFindNoData) {
  GateShell g;
  // Every name of the table that opens something here without data of its
  // own (the smoke run is the gate script's, scripts/gate; the player's
  // look steps drag a 3-D figure, which the headless shell leaves out).
  const char* known[] = {"01-home",
                         "01a-library",
                         "01b-news",
                         "03-settings",
                         "03c-customize-colours",
                         "04-cosmetics",
                         "04b-cosmetics-wings",
                         "04c-cosmetics-auras",
                         "04d-cosmetics-skins",
                         "04e-cosmetics-wear",
                         "04f-cosmetics-emotes",
                         "04g-badges",
                         "05-store",
                         "05c-friends",
                         "05d-coins",
                         "05f-clips",
                         "05g-party",
                         "05h-owner",
                         "05i-auras",
                         "05l-bundles",
                         "05m-bundle-page",
                         "06-servers",
                         "07-account",
                         "08-themes",
                         "08b-referrals",
                         "08c-owner",
                         "08d-owner-bundles",
                         "08e-owner-bundle-edit",
                         "09-crash",
                         "09-switch",
                         "09b-firstrun",
                         "09c-firstrun-step",
                         "09d-menu-look-dialog",
                         "09e-menu-look-chain",
                         "09f-menu-look-chain-second",
                         "10-dialog-profile",
                         "10b-dialog-server",
                         "10c-dialog-confirm",
                         "10d-bugreport",
                         "13-minsize-home",
                         "20-popover-profiles",
                         "21-popover-account",
                         "22-popover-notifications",
                         "23-update-popup",
                         "23b-update-available",
                         "30-arcade-world",
                         "40-advent-home",
                         "40b-advent-calendar",
                         "40c-advent-present",
                         "40d-advent-reward",
                         "41-sale-home",
                         "41b-sale-coins",
                         "50-konami"};
  // All steps run one after the other in the same shell, so each one also has to open over
  // whatever the steps before it left on the window.
  for (const char* name : known) {
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), name)) << name;
    // The next step must not start in the middle of a transition, so the motion is run to its end
    // each time.
    EXPECT_TRUE(g.shell.settle_motion()) << name;
  }
  // The first four names are in the table but find no news post, profile or wings in this shell,
  // and a step without its data counts as unknown. The names with a blank at either end show that
  // nothing is trimmed, and 13-minsiz that a prefix has to be complete.
  for (const char* name : {"01c-news-post", "01d-news-editor", "02-profile", "05e-wings", " 01-home", "01-home ",
                           "13-minsiz", "tw-nothing", ""}) {
    // This goes through run_step, since step only returns whether it knew the name while run_step
    // prints the line.
    const std::string printed = stderr_of([&] { gate_a::run_step(g.shell.app, g.ui(), g.folder(), name); });
    EXPECT_EQ(printed, "unknown step " + std::string(name) + "\n") << name;
  }
  g.written();
  // Opening a step leaves no file in the folder it was given: the known ones were run with step
  // alone, and the unknown ones had nothing to show.
  EXPECT_EQ(g.files(), std::vector<std::string>{});
}

// The newest published post of the cached feed opens on its page, and in
// the editor as the window's content; a feed without one leaves both steps
// unknown.
TEST(GateSteps, TheNewsStepsOpenTheNewestCachedPost) {
  for (const bool with_post : {true, false}) {
    GateShell g;
    // The draft stands first in both feeds. A step that took the first post without looking at
    // published would open it, and in the second feed would open something where nothing is
    // expected.
    const char* feed = with_post ? R"({"posts":[{"id":"d","published":false,"title":"Draft"},)"
                                   R"({"id":"p1","published":true,"title":"Patch notes 2.1","body":"Faster starts."}]})"
                                 : R"({"posts":[{"id":"d","published":false,"title":"Draft"}]})";
    // The steps read the news from the cache, so writing the file is enough and no service has to
    // answer.
    dori::testsupport::write_file(g.shell.data_dir() / "cache/news.json", feed);
    const auto post = gate_flow::latest_news_post(*g.shell.app->net());
    EXPECT_EQ(post.has_value(), with_post);
    if (post) {
      EXPECT_EQ((*post)["id"], "p1");
    }
    EXPECT_EQ(gate_a::step(g.shell.app, g.ui(), g.folder(), "01c-news-post"), with_post);
    if (with_post) {
      ASSERT_TRUE(g.shell.settle_motion());
      const std::vector<std::string> texts = g.shell.texts();
      EXPECT_NE(std::find(texts.begin(), texts.end(), "Patch notes 2.1"), texts.end());
    }
    // Runs in the same shell straight after the post page, so the editor has to take the place of
    // that page as the content.
    EXPECT_EQ(gate_a::step(g.shell.app, g.ui(), g.folder(), "01d-news-editor"), with_post);
    ASSERT_TRUE(g.shell.settle_motion());
    // Gives null when the page shown is not the editor, which is what the feed without a published
    // post must lead to.
    const screens::news::editor::State editor = screens::news::editor::state_of(g.ui(), g.shell.shown_page());
    EXPECT_EQ(editor != nullptr, with_post);
    if (editor) {
      EXPECT_EQ(editor->post["title"], "Patch notes 2.1");
    }
  }
}

// The owner page opens on its bundle list: with no bundle in the editor,
// or with the first bundle of the admin catalogue in it when there is one.
TEST(GateSteps, TheOwnerBundleStepsOpenTheListAndTheFirstBundlesEditor) {
  // Two bundles, so that opening the first can be told from opening just any one.
  constexpr const char* kBundles =
      R"({"items":[],"collections":[],"bundles":[{"id":"starter","name":"Starter","price":900,"items":[]},)"
      R"({"id":"quiet","name":"Quiet","price":100,"items":[]}]})";
  // The last two rows lead to the same end by different ways: a catalogue that lists no bundle,
  // and a service that answers with an error. Both show the bundle section with nothing in the
  // editor.
  const struct {
    const char* name;
    const char* catalog;
    int status;
    std::optional<std::string> editing;
  } cases[] = {
      {"08d-owner-bundles", kBundles, 200, std::nullopt},
      {"08e-owner-bundle-edit", kBundles, 200, "starter"},
      {"08e-owner-bundle-edit", R"({"items":[],"bundles":[]})", 200, std::nullopt},
      {"08e-owner-bundle-edit", R"({"error":"down"})", 500, std::nullopt},
  };
  for (const auto& c : cases) {
    OwnerWorld w(c.catalog);
    w.server().route("GET", "/v1/admin/cosmetics", dori::testsupport::Reply::json(c.catalog, c.status));
    // Left over from an earlier visit: another section, another bundle.
    {
      // The borrow ends with the block. The step changes the same state, which it could not do
      // while this one was still held.
      auto state = screens::owner::view::state().borrow_mut();
      state->section = screens::owner::view::Section::Players;
      state->editing_bundle = dori_core::Json{{"id", "old"}, {"name", "Old"}, {"items", dori_core::Json::array()}};
    }
    const dori::testsupport::TempDir out;
    EXPECT_TRUE(gate_a::step(w.shell.app, w.ui(), out.path().string(), c.name)) << c.name;
    // The catalogue comes from the service, so the editor can only be checked once the request and
    // the page have settled.
    w.settle();
    const auto state = screens::owner::view::state().borrow();
    EXPECT_EQ(state->section, screens::owner::view::Section::Bundles) << c.name;
    // The identifier old must be gone in every case. Where no bundle is expected, the step has to
    // clear what the earlier visit left and not merely keep it.
    EXPECT_EQ(state->editing_bundle ? std::optional<std::string>((*state->editing_bundle)["id"]) : std::nullopt,
              c.editing)
        << c.name << " " << c.status;
    EXPECT_EQ(w.shows("Edit Starter"), c.editing.has_value()) << c.name << " " << c.status;
    // The highlighted row is checked only when the catalogue came; for the failed answer the
    // section in the state is all that is compared.
    if (c.status == 200) {
      EXPECT_EQ(w.active_row(), "Bundles") << c.name;
    }
  }
}

// The store item steps open the page of what they find, and stay unknown
// when it is not there.
TEST(GateSteps, StoreItemStepsOpenWhatTheyFind) {
  // The aura name is passed through the environment. A name the store does not have makes the step
  // report itself unknown, where another aura in its place would make a picture of the wrong
  // thing.
  const struct {
    const char* name;
    std::optional<std::string> aura;
    bool known;
  } cases[] = {
      // The four built-in capes are always there.
      {"05b-store-item", std::nullopt, true},
      {"05j-aura", "orbit", true},
      {"05j-aura", "no-such-aura", false},
  };
  for (const auto& c : cases) {
    GateShell g;
    const ScopedEnv aura("DORI_TOUR_AURA", c.aura);
    EXPECT_EQ(gate_a::step(g.shell.app, g.ui(), g.folder(), c.name), c.known) << c.name;
    // Also run for the aura that was not found: the shell must come to rest after a step that
    // opened nothing.
    EXPECT_TRUE(g.shell.settle_motion()) << c.name;
  }
}

// The wings step opens "shadowfang" when the list has it, else the first.
TEST(GateSteps, TheWingsStepPrefersShadowfang) {
  for (const bool listed : {true, false}) {
    GateShell g;
    // Squid is put first in the list, so when both are there the preferred wings are shown against
    // the order and not because of it.
    dori_core::Json items = dori_core::Json::array({wing_item(g.shell.data_dir(), "squid", "Squid")});
    if (listed) items.push_back(wing_item(g.shell.data_dir(), "shadowfang", "Shadowfang"));
    // Installed before the step, which looks for its wings in the catalogue as it is at that
    // moment.
    dori_core::data::catalog::install(g.shell.app->env(), dori_core::Json{{"items", items}});
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), "05e-wings"));
    ASSERT_TRUE(g.shell.settle_motion());
    const std::vector<std::string> texts = g.shell.texts();
    const char* shown = listed ? "Shadowfang" : "Squid";
    // Matches the name as a whole text on the window, which the page of the opened wings has to
    // show.
    EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
  }
}

// The bundles tab opens on its list, and with the first bundle of the
// store's catalogue on that bundle's page; the auras tab on its grid.
TEST(GateSteps, TheStoreTabStepsOpenTheirTabAndTheBundleStepItsFirstBundle) {
  GateShell g;
  g.shell.world.server.route(
      "GET", "/v1/store/catalog",
      dori::testsupport::Reply::json(
          R"({"items":[],"bundles":[{"id":"b1","name":"Starter Set","price":900,"items":[]},)"
          R"({"id":"b2","name":"Second Set","price":100,"items":[]}]})"));
  // The bundle step takes its bundle from the catalogue already loaded, so it is fetched here and
  // not left to the page.
  ASSERT_TRUE(dori_net::social::store::fetch_catalog(*g.shell.app->net()->store));
  namespace store = screens::store::view;
  // The order matters, since all steps share one page state. The list comes after a bundle page
  // and must close that bundle, then the bundle is opened once more, and the auras must again
  // leave none open.
  const struct {
    const char* name;
    std::uint8_t tab;
    std::optional<std::string> bundle;
  } cases[] = {
      {"05m-bundle-page", store::kBundlesTab, "b1"},
      {"05l-bundles", store::kBundlesTab, std::nullopt},
      {"05m-bundle-page", store::kBundlesTab, "b1"},
      {"05i-auras", 3, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), c.name)) << c.name;
    ASSERT_TRUE(g.shell.settle_motion()) << c.name;
    EXPECT_EQ(store::page_state().tab, c.tab) << c.name;
    EXPECT_EQ(store::page_state().open_bundle, c.bundle) << c.name;
  }
  // The page state lives outside the shell and would outlast it, so it is put back for the tests
  // that follow.
  store::page_state() = store::PageState{};
}

// The look steps ask for the wallet once, before the first of them, so the
// figure wears what the player owns.
TEST(GateSteps, TheLookStepsLoadTheWalletOnce) {
  GateShell g;
  // The wallet belongs to a player, so the service has to know one before the steps can ask for
  // it.
  g.sign_in();
  g.shell.world.server.route("GET", "/v1/store/wallet",
                             dori::testsupport::Reply::json(R"({"balance":5000,"owned":[]})"));
  const auto asked = [&] {
    std::size_t n = 0;
    for (const auto& r : g.shell.world.server.requests()) n += r.path == "/v1/store/wallet" ? 1 : 0;
    return n;
  };
  // Signing in may already have asked for the wallet, so requests are counted from here and not
  // from zero.
  const std::size_t before = asked();
  dori_net::social::store::StoreState& store = *g.shell.app->net()->store;
  // The second step finds the wallet loaded, so the number of requests stays at one more than
  // before through both.
  for (const char* name : {"60-look-front", "61-look-side"}) {
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), name)) << name;
    // The wallet must be there when the step returns, not at some later frame, because a picture
    // is taken right after a step.
    EXPECT_TRUE(dori_net::social::store::wallet_loaded(store)) << name;
    EXPECT_EQ(dori_net::social::store::balance(store), 5000) << name;
    EXPECT_EQ(asked(), before + 1) << name;
  }
  EXPECT_EQ(g.shell.app->state().borrow()->page, "home");
}

// "03c-customize-" opens the Customize page on the screen named after it,
// however often the prefix is repeated; a name it does not know shows the
// title screen.
TEST(GateSteps, TheCustomizeStepOpensThePageOnTheNamedScreen) {
  GateShell g;
  // All leading prefixes are taken off before the name is read, so
  // 03c-customize-03c-customize-lists gives lists. A name such as colours is none of the screens
  // and falls back to title.
  const struct {
    const char* step;
    const char* screen;
    const char* tab;
  } cases[] = {
      {"03c-customize-pause", "pause", "Pause menu"},
      {"03c-customize-03c-customize-lists", "lists", "Server list"},
      {"03c-customize-glass", "glass", "Menus"},
      {"03c-customize-colours", "title", "Title screen"},
      {"03c-customize-", "title", "Title screen"},
  };
  // One shell for all cases: each step has to change the screen that the one before selected,
  // which the two title rows show after glass.
  for (const auto& c : cases) {
    ASSERT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), c.step)) << c.step;
    ASSERT_TRUE(g.shell.settle_motion()) << c.step;
    EXPECT_EQ(g.shell.app->state().borrow()->page, "customize") << c.step;
    EXPECT_EQ(screens::customize::selected_screen(), c.screen) << c.step;
    // Other controls on the window may have an active segment as well, so the texts of all of them
    // are gathered and the expected tab has to be among them.
    std::vector<std::string> active;
    for (const NodeId tab : g.ui().lookup_all(g.ui().windows()[g.window()].root, ".segmented-button-active")) {
      active.push_back(g.ui().text(tab));
    }
    EXPECT_NE(std::find(active.begin(), active.end(), c.tab), active.end()) << c.step;
  }
}

// The viewer's turn offset under the Home figure (the figure itself or the
// holder it was built into); none before the 3-D viewer is in place.
std::optional<double> figure_drag(const Ui& ui) {
  const std::optional<NodeId> figure = screens::home_player::is_showing(ui);
  if (!figure) return std::nullopt;
  // The figure itself is tried first and then its direct children. Nothing deeper is looked at.
  std::vector<NodeId> nodes{*figure};
  for (const NodeId child : ui.children(*figure)) nodes.push_back(child);
  for (const NodeId node : nodes) {
    // A node without viewer data is passed over, and so is a viewer that has no drag value, so
    // only a value that exists is read.
    if (const auto state = ui.data_of<dori_ui::skin3d::idle::IdleState>(node); state && state->drag) return *state->drag;
  }
  return std::nullopt;
}

// Each side step drags the figure as the player would: 150 px to the right
// and a little back and forth at the end, which turns it by 0.6 of the
// distance; the second step turns it as far again.
TEST(GateSteps, EachSideLookStepTurnsTheHomeFigureByItsDrag) {
  GateShell g;
  g.sign_in();
  screens::figure::set_maker(nullptr);  // the 3-D viewers: what the drag turns
  // A wallet to load: without one every step would ask again and wait, and
  // the figure turns back after four seconds without a drag.
  g.shell.world.server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(R"({"balance":0,"owned":[]})"));
  ASSERT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), "60-look-front"));
  // The viewer is put in place some frames after the step returns, so the loop runs until it can
  // be found.
  ASSERT_TRUE(g.shell.world.pulse_until([&] { return figure_drag(g.ui()).has_value(); }));
  EXPECT_EQ(figure_drag(g.ui()), 0.0) << "the front step does not drag";
  // This comes to 89.4 for one step. The second pass of the loop expects 178.8, because the new
  // drag goes on from where the figure stands.
  constexpr double kOneStep = 0.6 * 149;  // 150 px out, the last jiggle ends 1 px short
  for (const double expected : {kOneStep, 2 * kOneStep}) {
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), "61-look-side"));
    const std::optional<double> drag = figure_drag(g.ui());
    // Has to stop the test here, since the next line reads the value out of the optional.
    ASSERT_TRUE(drag);
    EXPECT_NEAR(*drag, expected, 1e-6);
  }
}

// The calendar the service sends is built over the page at once; without
// one the step opens it from Home, which tells the player when it opens.
TEST(GateSteps, TheAdventStepBuildsTheServicesCalendarElseAsksFromHome) {
  for (const bool served : {true, false}) {
    GateShell g;
    g.serve_calendar(served ? dori::testsupport::Reply::json(kServedCalendar)
                            : dori::testsupport::Reply::json(R"({"error":"closed"})", 503));
    // Starts on a page other than Home, so the two ways can be told apart: the calendar built over
    // the page leaves library in place, the way through Home does not.
    g.shell.app->navigate(g.ui(), "library");
    // Kept to compare with, since the calendar page of an earlier test may still be the current
    // one.
    const screens::advent::PagePtr before = screens::advent::current_page();
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), "40b-advent-calendar"));
    if (!served) {
      // Told while it shows.
      EXPECT_TRUE(g.shell.world.pulse_until([&] {
        const std::vector<std::string> toasts = g.shell.toasts();
        return std::find(toasts.begin(), toasts.end(), "The Advent calendar opens on December 1") != toasts.end();
      }));
    }
    ASSERT_TRUE(g.shell.settle_motion());
    const screens::advent::PagePtr page = screens::advent::current_page();
    const std::vector<std::string> texts = g.shell.texts();
    // The text follows from the served calendar: today is 12 and Christmas Eve is the 24th, so 24
    // - 12 = 12 days are left.
    const bool status = std::find(texts.begin(), texts.end(), "Door 12 is ready. 12 days until Christmas Eve.") !=
                        texts.end();
    EXPECT_EQ(status, served);
    if (served) {
      // Three conditions in one: there is a calendar page, it is not the earlier one, and its root
      // is really in the window.
      ASSERT_TRUE(page && page != before && g.ui().live(page->root));
      EXPECT_EQ(g.shell.app->state().borrow()->page, "library");
      // Escape must close the calendar and free its nodes; the root is no longer live once the
      // motion has ended.
      gate_c::press_key(*g.shell.app, g.ui(), dori_ui::event::key::kEscape);
      ASSERT_TRUE(g.shell.settle_motion());
      EXPECT_FALSE(g.ui().live(page->root));
      continue;
    }
    // When the service refuses, no calendar page may be made at all, not even one that is closed
    // again.
    EXPECT_EQ(page, before);
    EXPECT_EQ(g.shell.app->state().borrow()->page, "home");
  }
}

TEST(GateSteps, WithGateFriendsTheStepsAfterTheFirstGroupBringTheDemoFriends) {
  GateShell g;
  const ScopedEnv friends("DORI_GATE_FRIENDS", "");
  dori_net::social::Social& social = *g.shell.app->net()->social;
  // These steps belong to the first group, which leaves the friends as they are even with the
  // variable set. They are checked in one shell before the step that brings the demo friends, as
  // the flag stays on afterwards.
  for (const char* first : {"01-home", "13-minsize-home", "21-popover-account"}) {
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), first));
    EXPECT_FALSE(social.flag()) << first;
  }
  EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), "05c-friends"));
  EXPECT_TRUE(social.flag());
  // The snapshot is optional, so it has to be there before the number of friends is read from it.
  ASSERT_TRUE(social.snapshot());
  EXPECT_EQ(social.snapshot()->friends.size(), 4u);
}

TEST(GateSteps, MinsizeResizesAndOpensTheRestWhichMayBeNothing) {
  // The prefix may be repeated here too, and what is left is opened as a page. The bare prefix
  // leaves no page name, and the window then shows Home.
  for (const char* name : {"13-minsize-home", "13-minsize-13-minsize-library", "13-minsize-"}) {
    GateShell g;
    // Begins larger than the smallest size, so the 1240 by 790 below can only come from the step.
    g.ui().set_window_size(g.window(), 1536, 940);
    // Settings is open beforehand, so ending on Home or on the library takes a real change of
    // page.
    g.shell.app->navigate(g.ui(), "settings");
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), name));
    EXPECT_EQ(g.ui().windows()[g.window()].width, 1240) << name;
    EXPECT_EQ(g.ui().windows()[g.window()].height, 790) << name;
    EXPECT_EQ(g.shell.app->state().borrow()->page, std::string(name).ends_with("library") ? "library" : "home") << name;
  }
}

// The number after the prefix picks the first-run step: none or no number
// is 1 (the other launchers found), 0 the sign-in, past the end the last.
TEST(GateSteps, TheFirstRunStepsNumberIsReadAfterItsPrefix) {
  // A text that is no number, as in stepx, counts as 1. step3 is past the last step and is brought
  // back to it, which is the same page as step 1.
  const struct {
    const char* name;
    const char* title;
  } cases[] = {
      {"09c-firstrun-step", "Coming from another client?"},
      {"09c-firstrun-stepx", "Coming from another client?"},
      {"09c-firstrun-step3", "Coming from another client?"},
      {"09c-firstrun-step0", "Sign in"},
  };
  for (const auto& c : cases) {
    GateShell g;
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), c.name)) << c.name;
    ASSERT_TRUE(g.shell.settle_motion()) << c.name;
    const std::vector<std::string> texts = g.shell.texts();
    // The title on the window identifies the step that is open, since each of the two steps has
    // its own.
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.title), texts.end()) << c.name;
    // The demo launchers, by their short names.
    if (std::string(c.title) != "Sign in") {
      bool named = false;
      // The short name may be part of a longer text on the page, so it is searched for inside each
      // text and not compared as a whole.
      for (const std::string& t : texts) named = named || t.find("Lunar") != std::string::npos;
      EXPECT_TRUE(named) << c.name;
    }
  }
}

TEST(GateSteps, OtherWindowsFilesNeedTheGateFolderAndTheTourStartsAtItsStop) {
  GateShell g;
  {
    // The folder passed to the step is not enough for pictures of other windows: with the variable
    // taken away the step is known and runs, but no file is written.
    const ScopedEnv tour("DORI_GATE_TOUR", std::nullopt);
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), "tw-plan"));
    g.written();
    EXPECT_EQ(g.files(), std::vector<std::string>{});
  }
  {
    const ScopedEnv tour("DORI_GATE_TOUR", g.folder());
    EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), "tw-logs"));
    g.written();
    // The window name is added to the step name, so these files cannot collide with the ones the
    // gate writes for the main window under the step's own name.
    EXPECT_EQ(g.files(), (std::vector<std::string>{"tw-logs-window.json", "tw-logs-window.png"}));
  }
  {
    const ScopedEnv tour("DORI_GATE_TOUR", g.folder());
    // The sign-in windows leave a picture only. Each step is waited for on its own, so its files
    // are complete before they are looked up.
    for (const char* name : {"07b-signin", "07c-signin-browser", "07d-signin-ask"}) {
      EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), name)) << name;
      g.written();
      EXPECT_TRUE(g.has(std::string(name) + "-window.png")) << name;
      EXPECT_FALSE(g.has(std::string(name) + "-window.json")) << name;
    }
  }
  const ScopedEnv stop("DORI_TOUR_LAUNCHER_TOUR", "");
  EXPECT_TRUE(gate_a::step(g.shell.app, g.ui(), g.folder(), "41-launcher-tour"));
  const auto tour = screens::launcher_tour::running();
  // There is no tour to look into when none is running, so the test must end here in that case.
  ASSERT_NE(tour, nullptr);
  EXPECT_EQ(tour->current, 0u);
}

TEST(GateDemoData, FourFriendsARequestAndTwoOtherLaunchers) {
  StartWorld world;
  const app::AppPtr app = world.set_up();
  ASSERT_TRUE(app->net() && app->net()->social);
  dori_net::social::Social& social = *app->net()->social;
  // The demo data takes its times from the clock while it is installed. Reading the clock on both
  // sides gives the exact range in which those times must lie, without allowing for a slow
  // machine.
  const std::int64_t before = dori::clock::now_millis();
  gate_flow::install_demo_friends(social);
  const std::int64_t after = dori::clock::now_millis();
  EXPECT_TRUE(social.flag());
  const std::optional<dori_net::social::State> state = social.snapshot();
  ASSERT_TRUE(state);
  ASSERT_EQ(state->friends.size(), 4u);
  // A detail is compared only where the row names one. The server row leaves it empty because the
  // server's text is not fixed here; below it is only required to exist.
  const struct {
    bool online;
    std::optional<std::string> kind;
    std::optional<std::string> detail;
    std::int32_t unread;
  } rows[] = {{true, "server", std::nullopt, 0},
              {true, "singleplayer", "Survival Island", 2},
              {true, "launcher", std::nullopt, 0},
              {false, std::nullopt, std::nullopt, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    const dori_net::social::Friend& f = state->friends[i];
    EXPECT_EQ(f.online, rows[i].online) << i;
    // The friend who is offline has no activity, which is compared as an empty kind so that all
    // four rows share one check.
    EXPECT_EQ(f.activity ? f.activity->kind : std::nullopt, rows[i].kind) << i;
    if (rows[i].detail) {
      EXPECT_EQ(f.activity->detail, rows[i].detail) << i;
    }
    EXPECT_EQ(f.unread, rows[i].unread) << i;
    // The 10,800,000 ms are three hours, which the friends page shows as last seen 3h ago.
    EXPECT_GE(f.last_seen, before - 10'800'000) << i;
    EXPECT_LE(f.last_seen, after - 10'800'000) << i;
    // Thirty-two characters is the length of a UUID written without its dashes.
    EXPECT_EQ(f.uuid.size(), 32u) << i;
  }
  EXPECT_TRUE(state->friends[0].activity->detail.has_value());
  ASSERT_EQ(state->incoming.size(), 1u);
  // The request is 300,000 ms old, which is five minutes and appears on the page as 5m ago.
  EXPECT_GE(state->incoming[0].time, before - 300'000);
  EXPECT_LE(state->incoming[0].time, after - 300'000);
  ASSERT_TRUE(state->me);
  EXPECT_EQ(state->me->uuid, "00000000000040008000000000000001");
  EXPECT_EQ(state->me->username, "TestPlayer");
  // Nothing was sent by the demo player, so the page has no group for requests that are still
  // waiting for an answer.
  EXPECT_TRUE(state->outgoing.empty());
  EXPECT_EQ(state->seq, 0);

  // The labels come from the caller. The first source gets a name shorter than its label, which
  // the first-run page relies on to show the short one.
  const auto sources = gate_flow::demo_import_sources("Lunar Client", "Minecraft");
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].label, "Lunar Client");
  EXPECT_EQ(sources[0].name, "Lunar");
  EXPECT_EQ(sources[1].name, "Minecraft");
  EXPECT_EQ(sources[1].version, "1.21.11");
  EXPECT_EQ(sources[1].loader, "fabric");
  EXPECT_FALSE(sources[1].mods_dir);

  // No feed in the cache: no post.
  EXPECT_EQ(gate_flow::latest_news_post(*app->net()), std::nullopt);
}

TEST(GateDemoData, TheFriendsPageShowsTheDemoFriends) {
  GateShell g;
  g.shell.sign_in();
  // Installed before the page is opened, so the page is built with the friends already in place.
  gate_flow::install_demo_friends(*g.shell.app->net()->social);
  g.shell.app->navigate(g.ui(), "friends");
  ASSERT_TRUE(g.shell.settle_motion());
  const std::vector<std::string> texts = g.shell.texts();
  // In this order on the page: the request, three online, one offline.
  const std::vector<std::string> wanted = {"REQUESTS",
                                           "1",
                                           "BirchBaron",
                                           "Wants to be friends  \u00b7  5m ago",
                                           "ONLINE",
                                           "3",
                                           "Kestrel_Vale",
                                           "MossyPebble",
                                           "Singleplayer - Survival Island",
                                           "2",
                                           "Lanternfish",
                                           "In the launcher",
                                           "OFFLINE",
                                           "1",
                                           "QuietOwl",
                                           "Offline - last seen 3h ago"};
  // The search goes on from the last text found and not from the start. The texts must therefore
  // come in this order, with others allowed in between, and a number such as 1 has to stand after
  // its own heading.
  auto at = texts.begin();
  for (const std::string& shown : wanted) {
    at = std::find(at, texts.end(), shown);
    // Stops at the first text that is not found, as the search for the next one would have nowhere
    // to start.
    ASSERT_NE(at, texts.end()) << shown;
  }
}

}  // namespace
}  // namespace dori_launcher::testing
