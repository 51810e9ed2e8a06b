// The Locker page in the main window's shell, headless: a signed-in player
// with cosmetics files made here; the fixture server answers the wallet.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/badges.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/name_style.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/app/root_input.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/grid.hpp"
#include "dori/launcher/shell/home_search.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "dori/ui/popup.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui/window.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/emote_world.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
using dori::testsupport::Reply;
using dori::testsupport::write_file;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

constexpr const char* kWallet = R"({"balance":120,"owned":["wings_angel"]})";

struct LockerWorld {
  BuiltShell shell{true};

  LockerWorld() {
    // The record and the name-style cache last the whole run: each test
    // starts from fresh ones.
    *locker::state() = locker::LockerState{};
    screens::locker::name_style_editor::forget_remembered_style();
    shell.app->net()->core->token->set("session-1");
    shell.world.server.route("GET", "/v1/store/wallet", Reply::json(kWallet));
    dori_net::auth::session::MinecraftSession s;
    s.uuid = "0123456789abcdef0123456789abcdef";
    s.username = "Steve";
    shell.app->state().borrow_mut()->account = s;
  }

  Ui& ui() { return shell.ui(); }
  std::size_t wallet_gets() const { return shell.world.server.count("GET", "/v1/store/wallet"); }
  // Opens the page by name and waits for its refreshes and its motion.
  NodeId open(std::string_view name) {
    shell.app->navigate(ui(), name);
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
    return page();
  }
  // The Locker's page StackPane in the content area.
  NodeId page() { return shell.shown_page(); }
  std::string active_tab() {
    const std::vector<NodeId> active = ui().lookup_all(page(), ".locker-kind-active");
    if (active.size() != 1) return "";
    const NodeId name = ui().lookup_all(active.front(), ".locker-tab-name").front();
    return ui().label_display_text(name);
  }
  std::vector<std::string> tab_names() {
    std::vector<std::string> names;
    for (const NodeId n : ui().lookup_all(page(), ".locker-tab-name")) names.push_back(ui().label_display_text(n));
    return names;
  }
  std::optional<NodeId> find_text(NodeId root, const std::string& text) { return shell.find_text(root, text); }
  bool shows(const std::string& text) {
    const std::vector<std::string> all = shell.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // The selected kind's section: the catalogue column's only child.
  NodeId section() {
    const std::vector<NodeId> catalog = ui().lookup_all(page(), ".locker-catalog");
    return catalog.size() == 1 ? ui().children(catalog.front()).front() : NodeId{};
  }
  // The section's scroll pane.
  NodeId section_pane() {
    const std::vector<NodeId> panes = shell::scroll_keeper::scroll_panes(ui(), section());
    return panes.empty() ? NodeId{} : panes.front();
  }
  double section_offset() { return shell::scroll_keeper::measure(ui(), section()).at(0).first; }
};

// What a cell shows: its name, glow, worn mark and opacity.
struct CellShown {
  std::string name;
  std::string glow;
  bool worn = false;
  double opacity = 1;
  bool operator==(const CellShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CellShown& c) {
  return out << c.name << " " << c.glow << (c.worn ? " worn " : " ") << c.opacity;
}

CellShown shown_cell(Ui& ui, NodeId cell) {
  const std::vector<NodeId> parts = ui.children(cell);
  const NodeId bar = parts.at(1);
  const dori_ui::node::Node* box = ui.node(parts.at(0));
  return CellShown{ui.label_display_text(ui.children(bar).front()), box->inline_style ? *box->inline_style : "",
                   ui.has_class(cell, "locker-cell-worn") && ui.lookup_all(bar, ".locker-worn").size() == 1,
                   ui.node(cell)->opacity};
}

// A wallet reply that waits until the test lets it go.
struct HeldWallet {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  std::size_t waiting = 0;

  dori::testsupport::Reply answer() {
    std::unique_lock lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    return Reply::json(kWallet);
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::size_t held() {
    std::lock_guard lock(mutex);
    return waiting;
  }
};

TEST(LockerPage, SkinsAndLockerChooseTheKindAndTheColumnShowsTwelveTabs) {
  LockerWorld w;
  locker::state()->selected_kind = 2;
  w.open("locker");
  EXPECT_EQ(w.shell.app->state().borrow()->page, "locker");
  EXPECT_EQ(w.active_tab(), "Wings") << "\"locker\" keeps the kind selected last";
  EXPECT_EQ(w.tab_names(), (std::vector<std::string>{"Skin", "Cloaks", "Wings", "Auras", "Emotes", "Kill effect",
                                                     "Headwear", "Bodywear", "Pets", "Shield", "Badges", "Name style"}));
  for (const char* text : {"Locker", "Wings", "0", "Get more", "No wings yet"}) EXPECT_TRUE(w.shows(text)) << text;
  w.open("home");
  w.open("skins");
  EXPECT_EQ(w.active_tab(), "Skin") << "\"skins\" opens the SKIN kind";
  EXPECT_EQ(w.shell.app->state().borrow()->page, "locker");
}

TEST(LockerPage, TheWalletIsAskedTwiceWithoutOneAndOnceWithOne) {
  {
    LockerWorld w;
    w.open("locker");
    // The wallet load and the owned-items refresh; a refresh that found
    // no earlier wallet may open the page once more (whichever of its tasks
    // ends first), and that visit's own refresh then settles: never more.
    EXPECT_GE(w.wallet_gets(), 2u);
    EXPECT_LE(w.wallet_gets(), 3u);
  }
  LockerWorld w;
  ASSERT_TRUE(dori_net::social::store::apply_wallet(*w.shell.app->net()->store, dori_core::Json::parse(kWallet)));
  const NodeId first = w.open("locker");
  EXPECT_EQ(w.wallet_gets(), 1u) << "only the owned-items refresh";
  EXPECT_EQ(w.page(), first) << "the same owned set leaves the page as it is";
}

// A first visit's owned-items refresh, which finds no earlier wallet and
// so always reports a change, builds the body inside the page it shows:
// the page stays the same node (opening it anew cut its entrance short).
TEST(LockerPage, AFirstVisitsOwnedRefreshKeepsThePage) {
  LockerWorld w;
  w.shell.app->navigate(w.ui(), "locker");
  const NodeId page = w.page();
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.page(), page);
  EXPECT_EQ(w.wallet_gets(), 2u) << "the wallet load and the owned-items refresh, no visit after";
  EXPECT_TRUE(dori_net::social::store::wallet_loaded(*w.shell.app->net()->store));
}

// Builds asked for after a frame's tasks: however many in one frame, the
// next frame builds the body once; a build made meanwhile stands for them;
// a stale page is left alone.
TEST(LockerPage, BuildsAskedForInOneFrameBuildTheBodyOnceInTheNext) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  ASSERT_TRUE(w.shell.settle_motion());
  const auto body = [&] { return w.ui().children(page).front(); };
  const NodeId first = body();
  for (int i = 0; i < 3; ++i) locker::rebuild_soon(w.ui(), page);
  EXPECT_EQ(body(), first) << "nothing is built before the next frame";
  w.shell.world.pulse();
  const NodeId second = body();
  EXPECT_NE(second, first);
  w.shell.world.pulses(2);
  EXPECT_EQ(body(), second) << "one build for the three asked";

  locker::rebuild_soon(w.ui(), page);
  locker::rebuild(w.ui(), page);
  const NodeId third = body();
  EXPECT_NE(third, second);
  w.shell.world.pulses(2);
  EXPECT_EQ(body(), third) << "the build made meanwhile stood for the one asked";

  locker::rebuild_soon(w.ui(), NodeId{});
  w.shell.world.pulses(2);
  EXPECT_EQ(body(), third);
  EXPECT_EQ(w.ui().children(page).size(), 1u);
}

// The saved name style is read after a build: the body is built again
// when it is not the one the build showed (the name tag shows it styled),
// and left as it is when it is (nothing saved: the default, off).
TEST(LockerPage, TheNameStylesReadBuildsTheBodyAgainOnlyWhenItDiffers) {
  namespace editor = screens::locker::name_style_editor;
  for (const bool saved : {false, true}) {
    LockerWorld w;
    const NodeId page = w.open("locker");
    if (saved) {
      editor::NameStyle style = editor::current();
      style.effect = editor::Effect::Rainbow;
      const dori::thread::AllowBlocking allow;
      ASSERT_TRUE(dori_core::data::name_style::save(w.shell.data_dir(), style, true));
    }
    editor::forget_remembered_style();
    locker::rebuild(w.ui(), page);
    const NodeId body = w.ui().children(page).front();
    EXPECT_FALSE(w.ui().lookup_all(page, ".name-tag-plain").empty()) << saved << ": built before the read";
    ASSERT_TRUE(w.shell.world.pulse_until([] { return editor::loaded(); })) << saved;
    ASSERT_TRUE(w.shell.settle_motion()) << saved;
    EXPECT_EQ(w.ui().children(page).front() == body, !saved) << saved;
    EXPECT_EQ(w.ui().lookup_all(page, ".name-tag-plain").empty(), saved) << saved;
    editor::set_enabled(false);
  }
}

TEST(LockerPage, AWalletArrivingAfterLeavingRebuildsNothing) {
  LockerWorld w;
  auto held = std::make_shared<HeldWallet>();
  w.shell.world.server.route("GET", "/v1/store/wallet", [held](const auto&) { return held->answer(); });
  // Whatever ends the test, the server's threads are let go.
  const std::shared_ptr<void> let_go(nullptr, [held](void*) { held->release(); });
  w.shell.app->navigate(w.ui(), "locker");
  const NodeId page = w.page();
  ASSERT_TRUE(w.shell.world.wait_for([&] { return held->held() == 2; })) << "the wallet load and the owned refresh";
  w.shell.app->navigate(w.ui(), "home");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.ui().live(page); })) << "the page left";
  held->release();
  EXPECT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.shell.app->state().borrow()->page, "home");
  EXPECT_TRUE(w.ui().lookup_all(w.shell.handles.content_host, ".locker-kinds").empty());
}

TEST(LockerPage, AKindSwitchSlidesTheSectionInAndARebuildKeepsTheKind) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  const std::uint8_t before = locker::state()->selected_kind;
  locker::select_kind(w.ui(), page, 11);
  EXPECT_EQ(locker::state()->kind_direction, 0) << "the build read the direction";
  EXPECT_EQ(w.active_tab(), "Badges");
  EXPECT_TRUE(w.shows("Badges"));
  locker::select_kind(w.ui(), page, locker::kNameStyle);
  EXPECT_EQ(w.active_tab(), "Name style");
  locker::select_kind(w.ui(), page, before);
  ASSERT_TRUE(w.shell.settle_motion());
  const NodeId body = w.ui().children(page).front();
  locker::select_kind(w.ui(), page, before);
  EXPECT_EQ(w.ui().children(page).front(), body) << "the kind already selected changes nothing";
  locker::rebuild(w.ui(), page);
  EXPECT_NE(w.ui().children(page).front(), body);
  EXPECT_EQ(w.ui().children(page).size(), 1u);
  locker::rebuild(w.ui(), NodeId{});  // a stale page: nothing
}

// A kind switch keeps the page's frame: the body, the kind column with its
// tabs and the title stay the same nodes, only the active tab's mark moves;
// and the window shows what a whole rebuild of that kind shows.
TEST(LockerPage, AKindSwitchKeepsTheFrameAndShowsWhatARebuildShows) {
  LockerWorld w;
  locker::state()->selected_kind = 11;
  const NodeId page = w.open("locker");
  const auto description = [&] {
    w.ui().layout();
    return without_hidden_layout(without_breathing(w.ui().window_info(w.shell.handles.window))).dump(1);
  };
  const auto frame = [&] {
    std::vector<NodeId> kept{w.ui().children(page).front()};
    for (const char* part : {".locker-kinds", ".page-title"}) {
      for (const NodeId n : w.ui().lookup_all(page, part)) kept.push_back(n);
    }
    for (const NodeId kinds : w.ui().lookup_all(page, ".locker-kinds")) {
      for (const NodeId tab : w.ui().children(kinds)) kept.push_back(tab);
    }
    return kept;
  };
  const struct {
    std::uint8_t kind;
    const char* tab;
  } cases[] = {{locker::kNameStyle, "Name style"}, {9, "Pets"},         {locker::kEmotes, "Emotes"},
               {10, "Shield"},                     {2, "Wings"},        {locker::kSkin, "Skin"},
               {locker::kBadges, "Badges"}};
  for (const auto& c : cases) {
    const std::vector<NodeId> before = frame();
    locker::select_kind(w.ui(), page, c.kind);
    // What the section reads on its way (the SKIN library) may build the
    // page again once it lands; the switch itself does not.
    EXPECT_EQ(frame(), before) << c.tab << ": the frame is kept";
    ASSERT_TRUE(w.shell.settle_motion()) << c.tab;
    EXPECT_EQ(w.active_tab(), c.tab);
    EXPECT_EQ(w.ui().lookup_all(page, ".locker-kind-active").size(), 1u) << c.tab;
    const std::string switched = description();
    locker::rebuild(w.ui(), page);
    ASSERT_TRUE(w.shell.settle_motion()) << c.tab;
    EXPECT_NE(frame(), before) << c.tab << ": a rebuild makes it anew";
    EXPECT_EQ(description(), switched) << c.tab;
  }
}

// The tab of the kind with that name and its tooltip's text.
NodeId kind_tab_named(LockerWorld& w, const std::string& name) {
  for (const NodeId label : w.ui().lookup_all(w.shell.handles.window_root, ".locker-tab-name")) {
    if (w.ui().label_display_text(label) == name) return *w.ui().node(label)->parent;
  }
  return NodeId{};
}
std::string tab_tip(LockerWorld& w, const std::string& name) {
  const dori_ui::node::Node* tab = w.ui().node(kind_tab_named(w, name));
  return tab && tab->tooltip ? *tab->tooltip->text : "";
}
// The first line where two descriptions differ, with the lines before it.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t from = at > 400 ? at - 400 : 0;
  return "after «" + a.substr(from, at - from) + "» «" + a.substr(at, 80) + "» against «" + b.substr(at, 80) + "»";
}
// The picture's pixels, row by row.
std::vector<std::uint32_t> pixels(const dori_canvas::gfx::Image& image) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < image.height(); ++y) {
    const std::uint32_t* row = image.pixels() + y * image.stride() / 4;
    out.insert(out.end(), row, row + image.width());
  }
  return out;
}
// The kind tabs show what the equip files say, read beside the UI thread
// (the guards fail the test on a read made on it, a small record's too): a
// first visit once its catalogue lands, a later visit with the last read
// until a new one lands, and a build after a change once that change is
// read. Every kind's stage and section, with and without the full look,
// the loadout card and the name style editor read no file there either.
TEST(LockerPage, TheKindTabsShowTheEquipFilesReadOffTheUiThread) {
  LockerWorld w;
  const dori::thread::RefuseAllowances strict;
  const dori_core::Env& env = w.shell.app->env();
  const auto wear = [&](std::optional<std::string> effect) {
    ASSERT_TRUE(dori_core::data::kill_fx::set_equipped(env, effect));
  };
  const auto on_ui_thread = [&](const std::function<void()>& act) {
    const auto on_ui = dori::thread::mark_ui_thread();
    act();
    w.ui().layout();
  };
  const auto open = [&](const char* name) { on_ui_thread([&] { w.shell.app->navigate(w.ui(), name); }); };
  // Every kind's file is there: a missing one is never opened.
  namespace data = dori_core::data;
  ASSERT_TRUE(data::wings::set_equipped(env, "angel"));
  ASSERT_TRUE(data::auras::set_equipped(env, "orbit"));
  const auto cloak = data::cape_library::create_from_texture(
      env, "Dusk", data::gif_frames::RgbaImage{64, 32, std::vector<std::uint8_t>(64 * 32 * 4, 200)}, {}, std::nullopt);
  ASSERT_TRUE(cloak);
  ASSERT_TRUE(data::cape_library::set_equipped(env, cloak->id));
  ASSERT_TRUE(data::emotes::set_slot(env, 0, "wave"));
  data::wear::WearSettings worn_items;
  worn_items.slots = {{"head", "tophat"}, {"wrist", "fx_flamegloves"}};
  ASSERT_TRUE(data::wear::save_settings(env.data_dir, worn_items));
  (void)data::pets::set_equipped(env.data_dir, "ember");
  ASSERT_TRUE(data::shields::set_equipped(env, "oak"));
  ASSERT_TRUE(data::name_style::save(env.data_dir, dori_core::shared::name_style::default_style(), true));
  ASSERT_TRUE(data::badges::save_og(env.data_dir, "eligible", true));
  ASSERT_TRUE(screens::locker::loadouts::save(env.data_dir, {screens::locker::loadouts::Loadout{.name = "Cosy"}}));
  wear("free_confetti");
  locker::state()->selected_kind = locker::kBadges;
  open("locker");
  EXPECT_EQ(tab_tip(w, "Kill effect"), "Kill effect: ") << "nothing is read before the catalogue lands";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(tab_tip(w, "Kill effect"), "Kill effect: Confetti Rain");

  wear("free_surge");
  open("home");
  ASSERT_TRUE(w.shell.settle_motion());
  open("locker");
  EXPECT_EQ(tab_tip(w, "Kill effect"), "Kill effect: Confetti Rain") << "the last read until the next lands";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(tab_tip(w, "Kill effect"), "Kill effect: Electric Surge");

  wear(std::nullopt);
  on_ui_thread([&] { locker::rebuild(w.ui(), w.page()); });
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(tab_tip(w, "Kill effect"), "Kill effect: None") << "a build's change, once read";

  // A build of each kind on the UI thread: its stage and section read
  // nothing the guards see.
  const struct {
    std::uint8_t kind;
    const char* tab;
  } kinds[] = {{locker::kSkin, "Skin"},         {1, "Cloaks"},          {2, "Wings"},
               {3, "Auras"},                    {locker::kNameStyle, "Name style"},
               {locker::kEmotes, "Emotes"},     {6, "Kill effect"},     {locker::kHeadwear, "Headwear"},
               {locker::kBodywear, "Bodywear"}, {9, "Pets"},            {10, "Shield"},
               {locker::kBadges, "Badges"}};
  for (const bool full_look : {false, true}) {
    locker::state()->full_look = full_look;
    for (const auto& c : kinds) {
      locker::state()->selected_kind = c.kind;
      on_ui_thread([&] { locker::rebuild(w.ui(), w.page()); });
      ASSERT_TRUE(w.shell.settle_motion()) << c.tab;
      EXPECT_EQ(w.active_tab(), c.tab);
    }
  }
}

// An equip made on the page shows in the build it sets off, before the
// read of the equip files it asks for lands, and stays once it lands (a
// read begun before the equip does not put the old item back).
TEST(LockerPage, AnEquipShowsAtOnceAndStaysWhenTheReadLands) {
  LockerWorld w;
  const auto pets = dori_core::data::pets::builtins();
  ASSERT_GE(pets->size(), 2u);
  (void)dori_core::data::pets::set_equipped(w.shell.app->env().data_dir, (*pets)[0].key);
  locker::state()->selected_kind = 9;
  w.shell.app->navigate(w.ui(), "locker");
  ASSERT_TRUE(w.shell.settle_motion());
  // The cell marked worn, by its place in the grid (the "None" cell first).
  const auto worn_at = [&]() -> std::optional<std::size_t> {
    w.ui().layout();
    const std::vector<NodeId> worn = w.ui().lookup_all(w.page(), ".locker-cell-worn");
    if (worn.size() != 1) return std::nullopt;
    const std::vector<NodeId> cells = w.ui().children(*w.ui().node(worn.front())->parent);
    return static_cast<std::size_t>(std::find(cells.begin(), cells.end(), worn.front()) - cells.begin());
  };
  EXPECT_EQ(worn_at(), 1u) << "the first pet, as the file says";
  for (const bool read_in_flight : {false, true}) {
    const std::size_t pet = read_in_flight ? 0 : 1;
    {
      const auto on_ui = dori::thread::mark_ui_thread();
      // A build asks for a read; the equip comes while it is on its way.
      if (read_in_flight) locker::rebuild(w.ui(), w.page());
      (*locker::pet_equip(w.page(), (*pets)[pet].key))(w.ui());
    }
    EXPECT_EQ(worn_at(), pet + 1) << "at once, read in flight " << read_in_flight;
    ASSERT_TRUE(w.shell.settle_motion());
    EXPECT_EQ(worn_at(), pet + 1) << "once read, read in flight " << read_in_flight;
  }
  // Worn outside the page: a build shows the last read (it reads no file),
  // and the read it asks for brings the change once it lands; the pick of
  // what was worn follows it.
  (void)dori_core::data::pets::set_equipped(w.shell.app->env().data_dir, (*pets)[1].key);
  {
    const auto on_ui = dori::thread::mark_ui_thread();
    locker::rebuild(w.ui(), w.page());
  }
  EXPECT_EQ(worn_at(), 1u) << "the last read";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(worn_at(), 2u) << "the change, once read";
  EXPECT_EQ(locker::state()->chosen_pet, (*pets)[1].key) << "the stage's pick of what was worn follows it";
}

// The emote wheel's slot buttons show the kept read of the wheel: an
// emote put on a slot in the page shows at once (the one it displaces
// moves to where it was, as the store moves it), a build reads no file
// (the guards refuse even a small record), and a wheel changed outside
// shows once read.
TEST(LockerPage, TheEmoteWheelShowsTheKeptRead) {
  LockerWorld w;
  const std::filesystem::path& dir = w.shell.app->env().data_dir;
  write_emotes(dir, w.shell.world.server, {"wave", std::nullopt, "dance"});
  struct Backend {
    ~Backend() { dori_core::network::install(nullptr); }
  } const backend;
  locker::state()->selected_kind = locker::kEmotes;
  w.open("locker");
  const auto slots = [&] {
    std::vector<std::string> texts;
    for (const NodeId button : w.ui().lookup_all(w.section(), ".button-sm")) {
      const std::string text = w.ui().text(button);
      if (text.size() > 3 && text[1] == ' ') texts.push_back(text);
    }
    return texts;
  };
  const auto in_page = [&](const std::function<void()>& act) {
    const auto on_ui = dori::thread::mark_ui_thread();
    act();
  };
  using Slots = std::vector<std::string>;
  const Slots first{"1  Wave", "2  Empty", "3  Dance", "4  Empty", "5  Empty", "6  Empty", "7  Empty", "8  Empty"};
  EXPECT_EQ(slots(), first);
  in_page([&] { (*locker::emote_to_slot(w.page(), "dance", "Dance"))(w.ui()); });
  const Slots swapped{"1  Dance", "2  Empty", "3  Wave", "4  Empty", "5  Empty", "6  Empty", "7  Empty", "8  Empty"};
  EXPECT_EQ(slots(), swapped) << "at once";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(slots(), swapped) << "once read";

  write_wheel(dir, {"nod", "wave"});
  in_page([&] {
    const dori::thread::RefuseAllowances strict;
    locker::rebuild(w.ui(), w.page());
  });
  EXPECT_EQ(slots(), swapped) << "the last read";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(slots(), (Slots{"1  Nod", "2  Wave", "3  Empty", "4  Empty", "5  Empty", "6  Empty", "7  Empty", "8  Empty"}))
      << "the change, once read";
}

// The stage's name tag shows the badge the player wears once the equip
// files are read, and no other badge before.
TEST(LockerPage, TheNameTagShowsNoBadgeButTheWornOne) {
  LockerWorld w;
  ASSERT_TRUE(dori_core::data::badges::save_og(w.shell.data_dir(), "eligible", true));
  ASSERT_TRUE(dori_core::data::badges::save_og(w.shell.data_dir(), "use", true));
  // The badge's picture in the stage's name tag, by its width; none for an
  // empty place.
  const auto badge_width = [&]() -> std::optional<double> {
    w.ui().layout();
    const std::vector<NodeId> tags = w.ui().lookup_all(w.page(), ".name-tag");
    if (tags.empty()) return -1.0;
    const NodeId first = w.ui().children(tags.front()).front();
    if (w.ui().node(first)->kind.tag() != dori_ui::node::KindTag::ImageView) return std::nullopt;
    return w.ui().bounds_in_parent(first).width;
  };
  w.shell.app->navigate(w.ui(), "locker");
  const std::optional<double> before = badge_width();
  EXPECT_TRUE(!before || *before == 36) << "a badge before the read, " << *before << " wide";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(badge_width(), 36.0) << "the OG badge, twice as wide as it is high";
}

// The landings of a first visit (the catalogue, and the wallet and owned
// items when none was known) keep what does not come from them (the body,
// the kind column and its tabs, the title, the loadout card, the catalogue
// column: the same nodes) and show what a fresh build of the page shows,
// to the pixel.
TEST(LockerPage, ALandingKeepsTheFrameAndShowsWhatAFreshBuildShows) {
  const struct {
    std::uint8_t kind;
    const char* tab;
    bool wallet_known;
  } cases[] = {{locker::kBadges, "Badges", true}, {locker::kSkin, "Skin", true},
               {1, "Cloaks", true},               {2, "Wings", true},
               {3, "Auras", true},                {locker::kEmotes, "Emotes", true},
               {6, "Kill effect", true},          {locker::kHeadwear, "Headwear", true},
               {locker::kBodywear, "Bodywear", true}, {9, "Pets", true},
               {10, "Shield", true},              {2, "Wings", false},
               {locker::kSkin, "Skin", false},    {9, "Pets", false}};
  for (const auto& c : cases) {
    const std::string name = std::string(c.tab) + (c.wallet_known ? "" : ", no wallet yet");
    LockerWorld w;
    if (c.wallet_known) {
      ASSERT_TRUE(
          dori_net::social::store::apply_wallet(*w.shell.app->net()->store, dori_core::Json::parse(kWallet)));
    }
    ASSERT_TRUE(dori_core::data::kill_fx::set_equipped(w.shell.app->env(), "free_confetti"));
    locker::state()->selected_kind = c.kind;
    w.shell.app->navigate(w.ui(), "locker");
    w.ui().layout();
    const NodeId page = w.page();
    const auto frame = [&] {
      const NodeId body = w.ui().children(page).front();
      const NodeId left = w.ui().children(body).front();
      std::vector<NodeId> kept{body, left, w.ui().children(left).front(), w.ui().children(left).back()};
      for (const char* part : {".locker-kinds", ".locker-catalog", ".page-title"}) {
        for (const NodeId n : w.ui().lookup_all(page, part)) kept.push_back(n);
      }
      for (const NodeId kinds : w.ui().lookup_all(page, ".locker-kinds")) {
        for (const NodeId tab : w.ui().children(kinds)) {
          kept.push_back(tab);
          kept.push_back(w.ui().children(tab).back());
        }
      }
      return kept;
    };
    const std::vector<NodeId> before = frame();
    const NodeId placeholder = w.section();
    ASSERT_TRUE(w.shell.settle_motion()) << name;
    EXPECT_TRUE(dori_net::social::store::wallet_loaded(*w.shell.app->net()->store)) << name;
    EXPECT_EQ(frame(), before) << name << ": the frame is kept";
    EXPECT_NE(w.section(), placeholder) << name << ": the section comes with the catalogue";
    EXPECT_EQ(w.active_tab(), c.tab) << name;
    EXPECT_EQ(tab_tip(w, "Kill effect"), "Kill effect: Confetti Rain") << name;
    // The kind column and the catalogue column, to the pixel (the stage's
    // figure breathes).
    const auto shown = [&] {
      w.ui().layout();
      const dori_canvas::gfx::Image painted = dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot();
      std::vector<std::uint32_t> columns;
      for (const char* part : {".locker-kinds", ".locker-catalog"}) {
        const dori_ui::ui::Bounds b = w.ui().bounds_in_window(w.ui().lookup_all(page, part).at(0));
        const auto crop = pixels(dori_ui::testing::crop(painted, static_cast<int>(b.x), static_cast<int>(b.y),
                                                        static_cast<int>(b.width), static_cast<int>(b.height)));
        columns.insert(columns.end(), crop.begin(), crop.end());
      }
      return std::pair{without_hidden_layout(without_breathing(w.ui().window_info(w.shell.handles.window))).dump(1),
                       columns};
    };
    const auto landed = shown();
    locker::rebuild(w.ui(), page);
    ASSERT_TRUE(w.shell.settle_motion()) << name;
    EXPECT_NE(frame(), before) << name << ": a rebuild makes it anew";
    const auto built = shown();
    EXPECT_TRUE(landed.first == built.first) << name << ": " << first_difference(landed.first, built.first);
    EXPECT_TRUE(landed.second == built.second) << name << ": the pixels of a fresh build";
  }
}

// The wallet can land before the catalogue (a loaded machine reads the
// files slower than the loopback store answers): it leaves the frame as it
// is, and the catalogue's landing then builds the page with both.
TEST(LockerPage, AWalletLandingBeforeTheCatalogueKeepsTheFrame) {
  LockerWorld w;
  locker::state()->selected_kind = 2;
  w.shell.app->navigate(w.ui(), "locker");
  w.ui().layout();
  const NodeId page = w.page();
  const NodeId body = w.ui().children(page).front();
  ASSERT_FALSE(locker::catalogue_ready(w.shell.app->env())) << "no pulse yet: the catalogue is on its way";
  ASSERT_TRUE(
      dori_net::social::store::apply_wallet(*w.shell.app->net()->store, dori_core::Json::parse(kWallet)));
  locker::build_in_place(w.ui(), page);
  EXPECT_EQ(w.ui().children(page).front(), body) << "the wallet alone builds nothing";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_TRUE(locker::catalogue_ready(w.shell.app->env()));
  EXPECT_EQ(w.ui().children(page).front(), body) << "the catalogue landed in the frame";
  EXPECT_EQ(w.active_tab(), "Wings");
}

// A kind switch takes the old section out of the window at once and frees
// it over the next frames; a grid whose section a later one replaced
// builds no more cells, while the newest section's grid gets all of its.
TEST(LockerPage, AKindSwitchFreesTheOldSectionOverFramesAndEndsItsGridsFill) {
  {
    LockerWorld w;
    locker::state()->selected_kind = 2;
    const NodeId page = w.open("locker");
    const NodeId old = w.section();
    locker::select_kind(w.ui(), page, 3);
    EXPECT_NE(w.section(), old);
    ASSERT_TRUE(w.ui().live(old));
    EXPECT_FALSE(w.ui().node(old)->parent) << "out of the window at once";
    EXPECT_GT(app::subtrees_to_free(w.ui()), 0u);
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return !w.ui().live(old); }));
  }
  // A world whose lists fill over frames, as a player's window does.
  BuiltShell shell;
  Ui& ui = shell.ui();
  constexpr std::size_t kCells = 400;
  const auto fill = [&ui, &shell] {
    const NodeId grid = locker::tile_grid(ui);
    ui.insert_child(shell.handles.content_host, Ui::kEnd, grid);
    locker::begin_section();
    locker::fill_cells(ui, grid, kCells, [grid](Ui& u, std::size_t) { u.insert_child(grid, Ui::kEnd, u.region()); });
    return grid;
  };
  const NodeId newest = fill();
  EXPECT_LT(ui.children(newest).size(), kCells) << "the rest come over the next frames";
  ASSERT_TRUE(shell.world.pulse_until([&] { return screens::kit::rows_waiting(ui) == 0; }));
  EXPECT_EQ(ui.children(newest).size(), kCells);

  const NodeId replaced = fill();
  const std::size_t built = ui.children(replaced).size();
  ASSERT_LT(built, kCells);
  locker::begin_section();
  ASSERT_TRUE(shell.world.pulse_until([&] { return screens::kit::rows_waiting(ui) == 0; }));
  EXPECT_EQ(ui.children(replaced).size(), built);
}

// A kind switch styles and paints again only the two tabs whose mark
// changes: the other tabs of the column stay as they are.
TEST(LockerPage, AKindSwitchRepaintsOnlyTheTabsWhoseMarkChanges) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  ASSERT_TRUE(w.shell.settle_motion());
  const std::vector<NodeId> kinds = w.ui().lookup_all(page, ".locker-kinds");
  ASSERT_EQ(kinds.size(), 1u);
  const std::vector<NodeId> tabs = w.ui().children(kinds.front());
  ASSERT_EQ(tabs.size(), std::size_t{locker::kKindCount});
  const std::size_t index = w.shell.handles.window;
  const auto surface = dori_canvas::gfx::Surface::make(1240, 790);
  // Tabs in the column's order, Skin first; kinds whose showcase keeps the
  // left column's width (the tabs stay where they stand).
  const struct {
    std::uint8_t kind;
    std::size_t from, to;
  } cases[] = {{8, 0, 7}, {2, 7, 2}, {9, 2, 8}};
  for (const auto& c : cases) {
    w.ui().layout();
    w.ui().windows()[index].full_repaint = true;
    w.ui().repaint_window(index, surface->canvas());
    locker::select_kind(w.ui(), page, c.kind);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      EXPECT_EQ(w.ui().node(tabs[i])->css_dirty, i == c.from || i == c.to) << int(c.kind) << " tab " << i;
    }
    w.ui().layout();
    ASSERT_TRUE(w.ui().changed_area(index));
    ASSERT_FALSE(w.ui().windows()[index].full_repaint);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      const auto near = [&](std::size_t t) { return i + 1 >= t && i <= t + 1; };
      if (near(c.from) || near(c.to)) continue;
      const dori_ui::ui::Bounds b = w.ui().bounds_in_window(tabs[i]);
      const auto box = dori_canvas::gfx::Rect::xywh(b.x, b.y, b.width, b.height);
      for (const dori_canvas::gfx::Rect& dirty : w.ui().windows()[index].dirty.boxes()) {
        EXPECT_FALSE(dirty.intersects(box)) << int(c.kind) << " tab " << i;
      }
    }
  }
}

// A kind tab's tooltip "{shown}: {summary}" comes after the pointer has
// rested on the tab for a second, not before.
TEST(LockerPage, AKindTabsSummaryShowsAfterASecondsRest) {
  LockerWorld w;
  locker::state()->selected_kind = 2;
  const NodeId page = w.open("locker");
  dori::testsupport::FakeClock clock;
  clock.drive_from_this_thread();
  const auto shown_tip = [&]() -> std::optional<std::string> {
    const auto& shown = w.ui().pointer().shown_tooltip;
    const dori_ui::popup::Popup* p = shown ? w.ui().find_popup(shown->first) : nullptr;
    return p ? std::optional(w.ui().text(p->content)) : std::nullopt;
  };
  const struct {
    const char* tab;
    const char* tip;
  } cases[] = {{"Kill effect", "Kill effect: None"}, {"Skin", "Skin: Steve"}, {"Emotes", "Emotes: None"}};
  for (const auto& c : cases) {
    const std::optional<NodeId> name = w.find_text(page, c.tab);
    ASSERT_TRUE(name) << c.tab;
    const dori_ui::ui::Bounds b = w.ui().bounds_in_window(*name);
    dori_ui::event::handle_pointer_moved(w.ui(), w.shell.handles.window, std::pair{b.x + 2, b.y + b.height / 2});
    w.shell.world.pulse();
    clock.advance(std::chrono::milliseconds(999));
    w.shell.world.pulse();
    EXPECT_EQ(shown_tip(), std::nullopt) << c.tab;
    clock.advance(std::chrono::milliseconds(1));
    w.shell.world.pulse();
    EXPECT_EQ(shown_tip(), c.tip);
  }
}

// The entrance slide comes from below for a higher kind index and from
// above for a lower one, whatever the tabs' order, and leaves no animation
// behind; reduced motion shows the section at once and a rebuild of the
// same kind does not slide.
TEST(LockerPage, AKindChangeSlidesByItsDirection) {
  LockerWorld w;
  // BADGES first: the SKIN stage's placeholder breathes until the skin comes.
  locker::state()->selected_kind = 11;
  const NodeId page = w.open("locker");
  const struct {
    std::uint8_t kind;
    bool reduced;
    double from;
  } steps[] = {{locker::kNameStyle, false, -28}, {2, true, 0}, {9, false, 28}, {11, false, 28}};
  const std::size_t before = animation_records(w.ui());
  for (const auto& step : steps) {
    // The scripted shell reduces motion unless dori.motion says "true".
    const dori::testsupport::ScopedEnv motion{"DORI_MOTION", step.reduced ? "" : "true"};
    locker::select_kind(w.ui(), page, step.kind);
    const dori_ui::node::Node* section = w.ui().node(w.section());
    ASSERT_TRUE(section);
    EXPECT_EQ(section->translate_y, step.from) << int(step.kind);
    EXPECT_EQ(section->opacity, step.reduced ? 1 : 0) << int(step.kind);
    ASSERT_TRUE(w.shell.settle_motion());
    EXPECT_EQ(w.ui().node(w.section())->translate_y, 0) << int(step.kind);
    EXPECT_EQ(w.ui().node(w.section())->opacity, 1) << int(step.kind);
    EXPECT_EQ(animation_records(w.ui()), before) << "the slide gave its animations back";
  }
  const dori::testsupport::ScopedEnv motion{"DORI_MOTION", "true"};
  locker::rebuild(w.ui(), page);
  EXPECT_EQ(w.ui().node(w.section())->translate_y, 0) << "a rebuild of the same kind";
  EXPECT_EQ(w.ui().node(w.section())->opacity, 1);
}

// A rebuild puts the section's scroll offset back on the new pane (held
// while its column fills in); a kind change starts the new section at the
// top, and a rebuild after it brings no earlier offset back.
TEST(LockerPage, ARebuildKeepsTheScrollAndAKindChangeResetsIt) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  // The section's column filled in with more than its pane shows.
  const auto fill = [&] {
    // The empty state's column, or the SKIN section's empty tile grid.
    std::vector<NodeId> tiles = w.ui().lookup_all(w.section(), ".dashed-tile");
    const bool tile = !tiles.empty();
    if (!tile) tiles = w.ui().lookup_all(w.section(), ".skin-grid");
    ASSERT_EQ(tiles.size(), 1u);
    const NodeId tall = w.ui().region();
    w.ui().set_min_height(tall, 1500);
    w.ui().insert_child(tile ? *w.ui().node(tiles.front())->parent : tiles.front(), Ui::kEnd, tall);
    w.ui().layout();
  };
  fill();
  const NodeId pane = w.section_pane();
  widgets::apply_scroll_offset(w.ui(), pane, {300, 0});
  w.ui().layout();
  ASSERT_EQ(w.section_offset(), 300);

  locker::rebuild(w.ui(), page);
  EXPECT_FALSE(w.ui().live(pane));
  fill();
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.section_offset(), 300) << "kept by the rebuild";

  locker::select_kind(w.ui(), page, 3);
  fill();
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.section_offset(), 0) << "a kind change starts at the top";
  locker::rebuild(w.ui(), page);
  fill();
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.section_offset(), 0) << "and no earlier offset comes back";
}

// The owned items landing in the body a first visit shows build its
// section again at the offset the player had scrolled to, in the same body.
TEST(LockerPage, AnOwnedItemsLandingKeepsTheBodyAndTheSectionsScroll) {
  LockerWorld w;
  auto held = std::make_shared<HeldWallet>();
  w.shell.world.server.route("GET", "/v1/store/wallet", [held](const auto&) { return held->answer(); });
  const std::shared_ptr<void> let_go(nullptr, [held](void*) { held->release(); });
  // The NAME STYLE section, taller than its pane.
  locker::state()->selected_kind = locker::kNameStyle;
  w.shell.app->navigate(w.ui(), "locker");
  const NodeId page = w.page();
  ASSERT_TRUE(w.shell.world.wait_for([&] { return held->held() == 2; })) << "the wallet load and the owned refresh";
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.shows("Reset to default"); })) << "the catalogue landed";
  w.ui().layout();
  widgets::apply_scroll_offset(w.ui(), w.section_pane(), {300, 0});
  w.ui().layout();
  ASSERT_EQ(w.section_offset(), 300);
  const NodeId body = w.ui().children(page).front();
  const NodeId section = w.section();

  held->release();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.section() != section; })) << "the section is built again";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.ui().children(page).front(), body);
  EXPECT_EQ(w.section_offset(), 300);
}

// Typed into the top bar's search and chosen with Enter, "Skins" opens the
// Locker on the SKIN kind whatever kind was selected before.
TEST(LockerPage, TheSearchsSkinsOpensTheSkinKind) {
  LockerWorld w;
  locker::state()->selected_kind = 11;
  app::install_search_shortcut(w.ui(), w.shell.handles.window);
  w.ui().windows()[w.shell.handles.window].system_focus = true;
  const NodeId field = w.shell.handles.top_bar->search_field;
  namespace key = dori_ui::event::key;
  dori_ui::event::Modifiers ctrl;
  ctrl.command = true;
  dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, key::letter('k'), true, ctrl);
  dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, key::letter('k'), false, {});
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return shell::home_search::popup_nodes(w.ui(), field).has_value(); }));
  dori_ui::event::handle_typed_text(w.ui(), w.shell.handles.window, "Skins");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return shell::home_search::result_count(w.ui(), field) > 0; }));
  dori_ui::event::handle_key_event(w.ui(), w.shell.handles.window, key::kEnter, true, {});
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.shell.app->state().borrow()->page, "locker");
  EXPECT_EQ(w.active_tab(), "Skin");
  EXPECT_EQ(locker::state()->selected_kind, locker::kSkin);
}

// Opening the page again and rebuilding it register nothing twice: the
// page carries one detach hook however often its body is built.
TEST(LockerPage, ThePagesListenersAreRegisteredOnce) {
  LockerWorld w;
  w.open("locker");
  const NodeId page = w.open("locker");
  for (int i = 0; i < 3; ++i) locker::rebuild(w.ui(), page);
  const auto& handlers = w.ui().node(page)->handlers;
  EXPECT_EQ(std::count_if(handlers.begin(), handlers.end(),
                          [](const auto& h) { return h.kind == dori_ui::event::kSceneChanged; }),
            1);
}

// The headwear, bodywear and kill-effect grids' cells: names and colours
// from the records, the worn mark against what is worn, unowned wear dimmed.
TEST(LockerPage, TheWearAndKillEffectCellMakers) {
  LockerWorld w;
  ASSERT_TRUE(dori_net::social::store::apply_wallet(
      *w.shell.app->net()->store, dori_core::Json::parse(R"({"balance":1,"owned":["wear_top_hat"]})")));
  const auto record = [](const char* key, const char* name, const char* accent) {
    dori_core::data::wear::WearItem item;
    item.key = key;
    item.slot = "head";
    item.name = name;
    item.accent = accent;
    return item;
  };
  const std::vector<dori_core::data::wear::WearItem> records{record("top_hat", "Top Hat", "#112233"),
                                                             record("crown", "Crown", "#445566")};
  std::vector<std::string> asked;
  const locker::ActionFor action_for = [&](const std::string& id) {
    asked.push_back(id);
    return std::make_shared<const std::function<void(Ui&)>>([](Ui&) {});
  };
  const std::string grey = locker::cell_glow("#8a8a95");
  struct Case {
    const char* what;
    std::optional<std::string> worn;
    std::vector<std::string> ids;
    std::vector<CellShown> cells;
  };
  const Case wear_cases[] = {
      {"a hat worn", "top_hat", {"", "top_hat", "crown", "mystery"},
       {{"None", grey, false, 1}, {"Top Hat", locker::cell_glow("#112233"), true, 1},
        {"Crown", locker::cell_glow("#445566"), false, 0.45}, {"mystery", grey, false, 0.45}}},
      {"an empty slot", std::nullopt, {"", "top_hat"},
       {{"None", grey, true, 1}, {"Top Hat", locker::cell_glow("#112233"), false, 1}}},
  };
  // The cells a maker of a new grid appended for the ids.
  const auto cells_of = [&](const auto& make_maker, const Case& c) {
    const NodeId grid = w.ui().flow_pane({}, 10, 10);
    const locker::CellMaker maker = make_maker(c.worn, grid);
    for (const std::string& id : c.ids) maker(w.ui(), id, w.ui().region(), 150);
    std::vector<CellShown> cells;
    for (const NodeId cell : w.ui().children(grid)) cells.push_back(shown_cell(w.ui(), cell));
    return cells;
  };
  for (const Case& c : wear_cases) {
    const auto wear = [&](const std::optional<std::string>& worn, NodeId grid) {
      return locker::wear_cell_maker(records, worn, grid, action_for);
    };
    EXPECT_EQ(cells_of(wear, c), c.cells) << c.what;
  }
  const Case kill_cases[] = {
      {"a free effect worn", "free_soul", {"", "free_soul", "shatter", "zap"},
       {{"None", grey, false, 1}, {"Soul Implosion", grey, true, 1},
        {"Shatter", locker::cell_glow(dori_core::data::kill_fx::find(w.shell.app->env(), "shatter")->accent), false, 1},
        {"zap", grey, false, 1}}},
      {"nothing worn", std::nullopt, {""}, {{"None", grey, true, 1}}},
  };
  for (const Case& c : kill_cases) {
    const auto kill_fx = [&](const std::optional<std::string>& worn, NodeId grid) {
      return locker::kill_effect_cell_maker(worn, grid, action_for);
    };
    EXPECT_EQ(cells_of(kill_fx, c), c.cells) << c.what;
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"", "top_hat", "crown", "mystery", "", "top_hat", "", "free_soul",
                                             "shatter", "zap", ""}))
      << "each cell gets the action of its own id";
}

// A catalogue that differs on every request opens the page again once per
// finished refresh, and those visits start no catalogue refresh of their
// own: the page settles instead of opening itself for ever.
TEST(LockerPage, AnEverChangingCatalogueDoesNotReopenThePageForEver) {
  LockerWorld w;
  auto served = std::make_shared<std::atomic<int>>(0);
  w.shell.world.server.route("GET", "/v1/cosmetics/catalog", [served](const auto&) {
    return Reply::json(R"({"items":[],"version":)" + std::to_string(++*served) + "}");
  });
  w.open("locker");
  ASSERT_TRUE(w.shell.settle_motion());
  const int asked = served->load();
  EXPECT_GE(asked, 1);
  EXPECT_LE(asked, 2) << "the first visit's catalogue task and its owned-items refresh, nothing after";
  w.shell.world.pulses(10);
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(served->load(), asked);
  EXPECT_EQ(w.active_tab(), "Skin");
}

// Outside HEADWEAR and BODYWEAR a build ends a try-on that is there, once;
// with nothing tried on it notifies nobody.
TEST(LockerPage, OnlyATryOnThatIsThereIsEnded) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  auto notices = std::make_shared<std::atomic<int>>(0);
  dori_core::data::wear::changed().subscribe([notices] { ++*notices; });
  const auto rebuild_counting = [&] {
    const int before = notices->load();
    locker::rebuild(w.ui(), page);
    return notices->load() - before;
  };
  EXPECT_EQ(rebuild_counting(), 0) << "nothing tried on";
  dori_core::data::wear::set_try_on("head", std::string("top_hat"));
  locker::select_kind(w.ui(), page, locker::kHeadwear);
  EXPECT_TRUE(dori_core::data::wear::try_on()) << "HEADWEAR keeps it";
  locker::select_kind(w.ui(), page, 2);
  EXPECT_FALSE(dori_core::data::wear::try_on()) << "another kind ends it";
  EXPECT_EQ(rebuild_counting(), 0) << "and the next build has nothing to end";
}

TEST(LockerPage, AKeptViewerOutlivesAVisitToHome) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  const NodeId left = w.ui().children(w.ui().children(page).front()).front();
  const NodeId viewer = w.ui().region();
  w.ui().insert_child(left, Ui::kEnd, viewer);
  locker::state()->kept_viewers.push_back({"outfit", viewer, nullptr, nullptr});
  locker::rebuild(w.ui(), page);
  EXPECT_TRUE(w.ui().live(viewer));
  EXPECT_FALSE(w.ui().node(viewer)->parent) << "a rebuild lets the kept viewer go before the old body does";
  w.ui().insert_child(w.ui().children(w.ui().children(page).front()).front(), Ui::kEnd, viewer);
  w.open("home");
  EXPECT_FALSE(w.ui().live(page));
  ASSERT_TRUE(w.ui().live(viewer)) << "the page leaving the window released it";
  EXPECT_FALSE(w.ui().node(viewer)->parent);
  locker::state()->kept_viewers.clear();
  w.ui().destroy(viewer);
}

TEST(LockerPage, TheActionBarHookWearsOnceAndOnlyTheFirstHookActs) {
  LockerWorld w;
  const NodeId page = w.open("locker");
  int wears = 0;
  std::vector<locker::Point> menus;
  locker::set_menu_opener([&](Ui&, locker::Point at, std::string, bool, locker::Action, locker::Action,
                              std::vector<locker::MenuRow>) { menus.push_back(at); });
  const auto wear = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++wears; });
  {
    auto s = locker::state();
    s->built_after_click = true;
    s->action_bar_point = locker::Point{40, 60};
  }
  const NodeId hidden = locker::action_bar_with(w.ui(), page, "Angel", false, wear, nullptr, {});
  locker::action_bar_with(w.ui(), page, "Angel", false, wear, nullptr, {});
  EXPECT_FALSE(w.ui().node(hidden)->visible);
  EXPECT_FALSE(w.ui().node(hidden)->managed);
  EXPECT_EQ(wears, 0) << "the wear runs after the build";
  w.shell.world.pulses(2);
  EXPECT_EQ(wears, 1);
  EXPECT_EQ(menus, (std::vector<locker::Point>{{40, 60}}));
  // A worn item is only selected; a build not after a click does nothing.
  locker::state()->built_after_click = true;
  locker::action_bar_with(w.ui(), page, "Angel", true, wear, nullptr, {});
  locker::action_bar_with(w.ui(), page, "Angel", false, wear, nullptr, {});
  w.shell.world.pulses(2);
  EXPECT_EQ(wears, 1);
  locker::set_menu_opener(nullptr);
}

TEST(LockerPage, ClicksOnTabsAndCellsByButton) {
  LockerWorld w;
  locker::state()->selected_kind = 0;
  const NodeId page = w.open("locker");
  const auto click = [&](NodeId node, dori_ui::event::MouseButton button) {
    const dori_ui::ui::Bounds at = w.ui().bounds_in_window(node);
    dori_ui::testing::Pointer{w.ui(), w.shell.handles.window}.click_at(at.x + at.width / 2, at.y + at.height / 2,
                                                                     button);
  };
  const std::vector<NodeId> tabs = w.ui().lookup_all(page, ".locker-kind");
  ASSERT_EQ(tabs.size(), 11u);
  click(tabs.back(), dori_ui::event::MouseButton::Primary);  // the last inactive one: NAME STYLE
  EXPECT_EQ(w.active_tab(), "Name style");
  EXPECT_EQ(locker::state()->selected_kind, 4);

  // NAME STYLE holds the editor, not cells: back to SKIN, with a "None"
  // cell that does nothing when clicked put in its section.
  locker::select_kind(w.ui(), page, locker::kSkin);
  ASSERT_TRUE(w.shell.settle_motion());
  w.ui().insert_child(w.section(), Ui::kEnd, locker::none_cell(w.ui(), true, nullptr));
  w.ui().layout();
  const std::vector<NodeId> cells = w.ui().lookup_all(page, ".locker-cell-worn");
  ASSERT_EQ(cells.size(), 1u) << "the \"None\" cell, worn with nothing worn";
  struct Case {
    dori_ui::event::MouseButton button;
    bool clicked;
    bool point;
  };
  for (const Case c : {Case{dori_ui::event::MouseButton::Middle, false, false},
                       Case{dori_ui::event::MouseButton::Primary, true, false},
                       Case{dori_ui::event::MouseButton::Secondary, false, true}}) {
    {
      auto s = locker::state();
      s->cell_clicked = false;
      s->pending_click.reset();
    }
    click(cells.front(), c.button);
    auto s = locker::state();
    EXPECT_EQ(s->cell_clicked, c.clicked) << static_cast<int>(c.button);
    EXPECT_EQ(s->pending_click.has_value(), c.point) << static_cast<int>(c.button);
  }
  locker::state()->pending_click.reset();
}

TEST(LockerPage, TheWingsKindWithAnEmptySectionFrame) {
  LockerWorld w;
  // The start's warm-up holder gone first: the window is described without it,
  // however many frames the waits below take.
  ASSERT_TRUE(w.shell.warm_up_over());
  locker::state()->selected_kind = 2;
  w.open("locker");
  expect_description(without_breathing(w.ui().window_info(w.shell.handles.window)), "locker_page_1240x790");
  // The rail's icons glide to their new colours through a setter: the
  // picture waits for them too.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_wings_x1"));
  w.ui().set_window_size(w.shell.handles.window, 1280, 720);
  w.ui().layout();
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_wings_1280x720_x1"));
}

}  // namespace
}  // namespace dori_launcher::testing
