// The Locker's saved looks card headless in the main window's shell: the
// chips with the worn look lit, "Save current" and its dialog, a chip's
// menu rows, updating, deleting and wearing a look with their toasts; the
// record work on the looks thread, a newer wear winning, failed writes, and
// a look's skin uploaded to the services.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/clock.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/held_replies.hpp"
#include "start/locker_open.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
namespace loadouts = screens::locker::loadouts;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using loadouts::Loadout;

struct LooksWorld {
  BuiltShell shell{true};

  LooksWorld() {
    *locker::state() = locker::LockerState{};
    screens::locker::name_style_editor::forget_remembered_style();
    loadouts::reset_local_state();
  }
  ~LooksWorld() {
    loadouts::reset_local_state();
    // A signed-in test's account folder is not the next test's.
    dori_core::data::cape_library::set_player(std::nullopt);
  }

  Ui& ui() { return shell.ui(); }
  const std::filesystem::path& dir() const { return shell.app->env().data_dir; }
  NodeId open() {
    shell.app->navigate(ui(), "locker");
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
    return page();
  }
  NodeId page() { return ui().children(shell.handles.content_host).back(); }
  // The card: the left column's last child.
  NodeId card() {
    const NodeId body = ui().children(page()).front();
    return ui().children(ui().children(body).front()).back();
  }
  std::vector<NodeId> chips() { return ui().children(ui().children(card()).back()); }
  std::vector<std::string> chip_texts() {
    std::vector<std::string> out;
    for (NodeId c : chips()) out.push_back(ui().text(c));
    return out;
  }
  bool lit(NodeId chip) { return ui().has_class(chip, "fchip-active"); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Loadout& l : loadouts::load(dir())) out.push_back(l.name.value_or("<none>"));
    return out;
  }
  std::vector<std::string> toasts() { return shell.toasts(); }
  std::string last_toast() {
    const std::vector<std::string> all = toasts();
    return all.empty() ? std::string() : all.back();
  }
  // Runs the action and waits until the results of the work it queued have
  // landed on the UI thread.
  template <class F>
  bool landed(F&& act) {
    const std::uint64_t before = widgets::completions::last_id();
    act();
    return shell.world.pulse_until([&] { return widgets::completions::waiting_after(before) == 0; });
  }
  bool click(NodeId chip) {
    return landed([&] { ui().fire_action(chip); });
  }
  // Signs Alex in with a Minecraft token good for a day.
  void sign_in() {
    dori_net::auth::session::MinecraftSession account;
    account.uuid = "aaaa";
    account.username = "Alex";
    account.minecraft_access_token = "mc-token";
    account.access_token_expires_at_epoch_millis = dori::clock::now_millis() + 24LL * 3600 * 1000;
    shell.app->set_account(shell.ui(), account);
  }
};

Loadout named(const std::string& name) { return Loadout{.name = name}; }
Loadout winged(const std::string& name) {
  Loadout l = named(name);
  l.wings = "angel";
  return l;
}
Loadout glowing(const std::string& name) {
  Loadout l = named(name);
  l.aura = "orbit";
  return l;
}

TEST(LockerLooks, TheCardShowsTheLooksWithTheWornOneLit) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {named("Cosy"), winged("Party"), glowing("Glow")}));
  w.open();
  ASSERT_EQ(w.chip_texts(), (std::vector<std::string>{"Cosy", "Party", "Glow", "Save current"}));
  const std::vector<NodeId> chips = w.chips();
  EXPECT_TRUE(w.lit(chips[0])) << "a look carrying nothing matches any outfit";
  EXPECT_FALSE(w.lit(chips[1]));
  EXPECT_FALSE(w.lit(chips[2])) << "a look with an aura is not lit without one";
  EXPECT_FALSE(w.lit(chips[3]));
  const auto tip = w.ui().node(chips[0])->tooltip;
  ASSERT_TRUE(tip);
  ASSERT_TRUE(tip->text);
  EXPECT_EQ(*tip->text, "Wear this look \u00b7 right-click to update or delete");
  EXPECT_EQ(tip->show_delay_ms, 1000u);
  EXPECT_EQ(tip->hide_delay_ms, 200u);
  expect_description(describe_subtree(w.ui(), w.card()), "locker_looks_card");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); }));
  w.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "locker_looks_x1"));
}

// Building the card reads no file: its looks come from the looks thread,
// and a busy thread leaves the card with "Save current" alone.
TEST(LockerLooks, TheCardsLooksAreReadOnTheLooksThread) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {named("Cosy"), winged("Party")}));
  std::promise<void> hold;
  loadouts::looks_thread().submit([held = hold.get_future().share()] { held.wait(); });
  w.shell.app->navigate(w.ui(), "locker");
  w.shell.world.pulses(3);
  w.ui().layout();
  EXPECT_EQ(w.chip_texts(), (std::vector<std::string>{"Save current"}));
  hold.set_value();
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.chip_texts(), (std::vector<std::string>{"Cosy", "Party", "Save current"}));
  EXPECT_TRUE(w.lit(w.chips()[0]));

  // A card built again shows what the last read found at once.
  std::promise<void> second;
  loadouts::looks_thread().submit([held = second.get_future().share()] { held.wait(); });
  locker::rebuild(w.ui(), w.page());
  w.ui().layout();
  EXPECT_EQ(w.chip_texts(), (std::vector<std::string>{"Cosy", "Party", "Save current"}));
  second.set_value();
  ASSERT_TRUE(w.shell.settle_motion());
}

TEST(LockerLooks, SavingNamesReplacesAnyCaseAndMakesTheLookActive) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {named("Cosy"), named("Party"), named("COSY")}));
  const NodeId page = w.open();
  (void)page;
  struct Case {
    const char* what;
    const char* typed;
    bool confirmed;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"\"Cancel\" saves nothing", "Other", false, {"Cosy", "Party", "COSY"}},
      {"a blank name saves nothing", "  \t ", true, {"Cosy", "Party", "COSY"}},
      {"every case of the name goes, the new one is last", "  cosy ", true, {"Party", "cosy"}},
  };
  for (const Case& c : cases) {
    const NodeId field = w.ui().text_field(c.typed, false, "text-field", "TextField");
    ASSERT_TRUE(w.landed([&] { locker::save_look(w.ui(), c.confirmed, field, w.page()); })) << c.what;
    EXPECT_EQ(w.names(), c.after) << c.what;
  }
  EXPECT_EQ(loadouts::active_name(w.dir()), "cosy");
  EXPECT_TRUE(w.lit(w.chips()[1])) << "the saved look is worn";
}

// The texts a player reads under the node: shown nodes only.
std::vector<std::string> shown_under(const Ui& ui, NodeId root) {
  std::vector<std::string> out;
  const dori_ui::node::Node* n = ui.node(root);
  if (!n || !n->visible) return out;
  if (const std::string t = ui.text(root); !t.empty() && !n->internal) out.push_back(t);
  for (const NodeId child : n->children) {
    const std::vector<std::string> below = shown_under(ui, child);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

TEST(LockerLooks, TheDialogProposesTheNextNumberAndFocusesItsField) {
  LooksWorld w;
  const NodeId page = w.open();
  for (const auto& [count, proposed] : {std::pair{std::size_t{0}, "Look 1"}, std::pair{std::size_t{3}, "Look 4"}}) {
    locker::save_look_dialog(w.ui(), page, count);
    w.ui().layout();
    ASSERT_FALSE(w.ui().popups().empty());
    const std::vector<std::string> shown = shown_under(w.ui(), w.ui().popups().back().content);
    const std::string says = "Name this look - cloak, wings, aura, bodywear, kill effect, skin and name style, with "
                             "their colours and settings";
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), says) != shown.end()) << "the dialog says what is saved";
    std::optional<NodeId> field;
    for (std::size_t i = 0; i < w.ui().windows().size(); ++i)
      if (auto f = w.ui().focused_node(i)) field = f;
    ASSERT_TRUE(field);
    EXPECT_EQ(w.ui().text(*field), proposed);
  }
}

TEST(LockerLooks, TheMenuUpdatesOrDeletesLooksOfExactlyThatName) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {named("Party"), named("party"), named("Party")}));
  w.open();
  const NodeId chip = w.chips()[0];
  const std::vector<dori_ui::ui::MenuItem> rows = locker::look_menu_items("Party", chip, w.page());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "Update with what I'm wearing now");
  EXPECT_EQ(rows[1].text, "Delete \"Party\"");

  ASSERT_TRUE(w.landed([&] { (*rows[0].action)(w.ui()); }));
  EXPECT_EQ(w.last_toast(), "\"Party\" updated");
  const std::vector<Loadout> looks = loadouts::load(w.dir());
  EXPECT_TRUE(looks[0].extras && looks[2].extras) << "both looks of the name hold the capture";
  EXPECT_FALSE(looks[1].extras) << "another case is left";

  ASSERT_TRUE(w.landed([&] { (*locker::look_menu_items("Party", w.chips()[0], w.page())[1].action)(w.ui()); }));
  EXPECT_EQ(w.names(), (std::vector<std::string>{"party"}));
}

TEST(LockerLooks, AChipClickWearsTheLookAndToasts) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {glowing("Cosy")}));
  w.open();
  ASSERT_TRUE(w.click(w.chips()[0]));
  EXPECT_EQ(w.last_toast(), "\"Cosy\" equipped");
  EXPECT_EQ(loadouts::active_name(w.dir()), "Cosy");
  EXPECT_EQ(dori_core::data::auras::equipped(w.dir()), "orbit");
  EXPECT_TRUE(w.lit(w.chips()[0]));

  // The worn look follows: new wings reach it through the stores' notices.
  ASSERT_TRUE(dori_core::data::wings::set_equipped(w.shell.app->env(), "angel"));
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return loadouts::load(w.dir())[0].wings == "angel"; }));
}

// Every change notice of the cosmetics stores from now on, by whether it
// came on the UI thread (signals keep their listeners for the process).
struct NoticeThreads {
  std::shared_ptr<std::atomic<int>> on_ui = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> elsewhere = std::make_shared<std::atomic<int>>(0);
  NoticeThreads() {
    namespace data = dori_core::data;
    for (data::ChangeSignal* s : {&data::wings::changed(), &data::auras::changed(), &data::cape_library::changed(),
                                  &data::wear::changed(), &data::kill_fx::changed(), &data::pets::changed(),
                                  &data::shields::changed(), &data::skin_library::changed()})
      s->subscribe([on_ui = on_ui, elsewhere = elsewhere] { ++*(dori::thread::on_ui_thread() ? on_ui : elsewhere); });
  }
};

Loadout full_look(const std::string& name) {
  Loadout l = winged(name);
  l.wings_settings = dori_core::data::wings::WingLook{};
  l.aura = "orbit";
  l.aura_settings = dori_core::data::auras::AuraLook{1.2f, 1.0f, 1.0f, 3};
  l.kill_fx = "flames";
  l.extras = loadouts::TextMap{{"pet", ""}, {"shield", ""}};
  return l;
}

TEST(LockerLooks, WearingWritesTheStoresOffTheUiThreadAndShowsTheResultWhenItLands) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {full_look("Cosy")}));
  w.open();
  const NoticeThreads notices;
  const NodeId chip = w.chips()[0];
  ASSERT_FALSE(w.lit(chip));
  ASSERT_TRUE(w.landed([&] {
    w.ui().fire_action(chip);
    EXPECT_TRUE(w.toasts().empty()) << "the click only queues the wear";
  }));
  EXPECT_EQ(*notices.on_ui, 0) << "no store was written on the UI thread";
  EXPECT_GE(*notices.elsewhere, 5) << "the stores were written";
  EXPECT_EQ(w.toasts(), (std::vector<std::string>{"\"Cosy\" equipped"}));
  EXPECT_EQ(loadouts::active_name(w.dir()), "Cosy");
  EXPECT_TRUE(w.lit(w.chips()[0])) << "the rebuilt card matches the worn look";
  EXPECT_EQ(dori_core::data::kill_fx::equipped(w.dir()), "flames");
}

TEST(LockerLooks, TwoQuickWearsEndOnTheSecondLook) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {winged("Party"), glowing("Glow")}));
  w.open();
  const std::vector<NodeId> chips = w.chips();
  ASSERT_TRUE(w.landed([&] {
    w.ui().fire_action(chips[0]);
    w.ui().fire_action(chips[1]);
  }));
  EXPECT_EQ(w.toasts(), (std::vector<std::string>{"\"Glow\" equipped"})) << "the older wear shows nothing";
  EXPECT_EQ(loadouts::active_name(w.dir()), "Glow");
  EXPECT_EQ(dori_core::data::auras::equipped(w.dir()), "orbit");
  EXPECT_FALSE(dori_core::data::wings::equipped(w.dir())) << "the second look has no wings";
  EXPECT_FALSE(w.lit(w.chips()[0]));
  EXPECT_TRUE(w.lit(w.chips()[1]));
}

TEST(LockerLooks, AFailedWriteShowsItsFailureAndKeepsTheOldState) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {named("Party"), glowing("Glow")}));
  ASSERT_TRUE(loadouts::set_active(w.dir(), "Party"));
  w.open();
  const std::string before = loadouts::file_text(loadouts::load(w.dir()));

  // The aura's record cannot be written.
  const std::filesystem::path aura = dori_core::settings::account_config_path(w.dir(), "cosmetics-aura.json");
  std::filesystem::create_directories(aura);
  ASSERT_TRUE(w.click(w.chips()[1]));
  EXPECT_EQ(w.last_toast(), "Couldn't wear \"Glow\"");
  EXPECT_FALSE(dori_core::data::auras::equipped(w.dir()));
  EXPECT_FALSE(w.lit(w.chips()[1]));
  EXPECT_EQ(loadouts::file_text(loadouts::load(w.dir())), before) << "no look rewritten";
  std::filesystem::remove(aura);

  // The list cannot be written: the old one stays, and so does the worn look.
  ASSERT_TRUE(loadouts::set_active(w.dir(), "Party"));
  const std::filesystem::path list = loadouts::path(w.dir());
  std::filesystem::rename(list, w.dir() / "kept.json");
  std::filesystem::create_directories(list);
  const NodeId field = w.ui().text_field("Cosy", false, "text-field", "TextField");
  ASSERT_TRUE(w.landed([&] { locker::save_look(w.ui(), true, field, w.page()); }));
  EXPECT_EQ(w.last_toast(), "Couldn't save your looks");
  EXPECT_EQ(loadouts::active_name(w.dir()), "Party");
  std::filesystem::remove(list);
  std::filesystem::rename(w.dir() / "kept.json", list);
  EXPECT_EQ(loadouts::file_text(loadouts::load(w.dir())), before);
}

TEST(LockerLooks, ANameStyleSavedInTheEditorSyncsTheWornLook) {
  LooksWorld w;
  ASSERT_TRUE(loadouts::save(w.dir(), {named("Cosy")}));
  ASSERT_TRUE(loadouts::set_active(w.dir(), "Cosy"));
  w.open();
  const auto style = dori_core::shared::name_style::parse("1|wave|10|bg|ff2d3c,ff7a7e,ffd1d3|1|ctn");
  ASSERT_TRUE(style);
  namespace editor = screens::locker::name_style_editor;
  editor::set_enabled(true);
  editor::apply(w.ui(), *style);
  editor::flush_writes();
  EXPECT_TRUE(w.shell.world.pulse_until([&] {
    const std::vector<Loadout> looks = loadouts::load(w.dir());
    return looks.size() == 1 && looks[0].name_style == dori_core::shared::name_style::to_text(*style) &&
           looks[0].name_style_on == true;
  })) << "the worn look follows the saved name style";
}

TEST(LockerLooks, ALooksSkinIsUploadedAndTheUploadsNoticeSyncsTheLook) {
  LooksWorld w;
  w.shell.world.server.route("POST", "/minecraft/profile/skins", dori::testsupport::Reply::json("{}"));
  w.sign_in();
  const auto skin = dori_core::data::skin_library::add(w.dir(), "Mine", skin_png(), false);
  ASSERT_TRUE(skin);
  Loadout cosy = named("Cosy");
  cosy.skin = skin->id;
  ASSERT_TRUE(loadouts::save(w.dir(), {cosy}));
  w.open();

  w.ui().fire_action(w.chips()[0]);
  const bool synced = w.shell.world.pulse_until([&] {
    return dori_core::data::skin_library::equipped_id(w.dir()) == skin->id && loadouts::load(w.dir())[0].extras;
  });
  std::vector<dori::testsupport::RecordedRequest> uploads;
  std::string asked;
  for (const auto& r : w.shell.world.server.requests()) {
    asked += " " + r.method + " " + r.path;
    if (r.path == "/minecraft/profile/skins") uploads.push_back(r);
  }
  ASSERT_TRUE(synced) << "uploaded, and the look rewritten by the sync on the upload's notice; asked:" << asked
                      << "; toasts: " << ::testing::PrintToString(w.toasts());
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].method, "POST");
  EXPECT_EQ(uploads[0].header("Authorization"), "Bearer mc-token");
  EXPECT_EQ(loadouts::load(w.dir())[0].skin, skin->id);

  // A notice from another thread drops the skin put on meanwhile.
  loadouts::set_skin_override("elsewhere");
  std::thread([] { dori_core::data::skin_library::changed().notify(); }).join();
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return loadouts::equipped_skin(w.dir()) == skin->id; }));
}

// A look worn while a skin upload is on its way starts no second upload (two
// would end in either order): its skin stays off, the player is told, and
// the upload on its way ends as asked.
TEST(LockerLooks, ALooksSkinWaitsForTheUploadOnItsWay) {
  LooksWorld w;
  HeldReplies held;
  held.body = "{}";
  const ReleasedAtEnd release{held};
  w.shell.world.server.route("POST", "/minecraft/profile/skins",
                             [&](const dori::testsupport::RecordedRequest&) { return held.answer(); });
  w.sign_in();
  const auto first = dori_core::data::skin_library::add(w.dir(), "First", skin_png(), false);
  const auto second = dori_core::data::skin_library::add(w.dir(), "Second", skin_png(), true);
  ASSERT_TRUE(first && second);
  Loadout one = named("One");
  one.skin = first->id;
  Loadout two = named("Two");
  two.skin = second->id;
  ASSERT_TRUE(loadouts::save(w.dir(), {one, two}));
  w.open();
  w.ui().fire_action(w.chips()[0]);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return held.count() == 1; }));
  w.ui().fire_action(w.chips()[1]);
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    const std::vector<std::string> toasts = w.toasts();
    return std::count(toasts.begin(), toasts.end(), "\"Two\" equipped") == 1;
  }));
  w.shell.world.pulses(3);
  EXPECT_EQ(held.count(), 1) << "one upload on its way";
  const std::vector<std::string> toasts = w.toasts();
  EXPECT_EQ(std::count(toasts.begin(), toasts.end(),
                       "Another skin is still uploading - wear the look again once it's done."),
            1);
  held.release();
  EXPECT_TRUE(w.shell.world.pulse_until(
      [&] { return dori_core::data::skin_library::equipped_id(w.dir()) == first->id; }));
  EXPECT_EQ(loadouts::equipped_skin(w.dir()), first->id) << "the skin the account has";
  EXPECT_EQ(held.count(), 1);
}

}  // namespace
}  // namespace dori_launcher::testing
