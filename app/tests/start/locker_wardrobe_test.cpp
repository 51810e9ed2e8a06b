// The Locker's equip actions, the PETS, SHIELD and BADGES sections and the
// background completions, headless in the main window's shell: a signed-in
// player who owns one pet and one shield of a catalogue made here, with pet
// pictures encoded here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codec_fixtures.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/core/data/badges.hpp"
#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/listeners.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/locker/action_menu.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/cloak_frames.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/completions.hpp"
#include "dori/launcher/screens/locker/picks.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/store/catalog_refresh.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/fixed_wall_clock.hpp"
#include "start/locker_open.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
namespace fs = std::filesystem;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Ids here carry their kind as a prefix ("pet_ember"), while the Locker's actions and files use
// the bare id ("ember"). The gaps are deliberate test data: the shadow pet has no entry, Sky Ward
// costs 0 and so is visible without being owned, and Gold Wall is neither free nor owned. Changing
// a price changes the hint texts expected further down, such as "12,000 Dori Coins" for the frost
// pet.
constexpr const char* kPetsAndShields = R"({"items":[
  {"id":"pet_ember","type":"pet","name":"Ember Drake","price":2400},
  {"id":"pet_frost","type":"pet","name":"Frost Drake","price":12000},
  {"id":"shield_oak","type":"shield","name":"Oak Guard","accent":"#b08a5a","price":1500},
  {"id":"shield_sky","type":"shield","name":"Sky Ward","price":0},
  {"id":"shield_gold","type":"shield","name":"Gold Wall","price":3000}]})";
// Used both as the server's wallet reply and as the wallet applied to the store. Of the catalogue
// above it owns one pet and one shield, which leaves the frost pet and the gold shield as the
// unowned examples.
constexpr const char* kOwnedPets = R"({"balance":500,"owned":["pet_ember","shield_oak","wings_angel"]})";

// A picture of one colour, w x h, as a JPEG file's bytes.
std::string jpeg_of(std::uint32_t argb, std::uint32_t side) {
  // The picture is square: the one colour is repeated side * side times, 14,400 pixels for a side
  // of 120. Each pet gets a different colour, so a picture shown in the wrong cell would be
  // visible in the golden image.
  const auto bytes = dori_canvas::testing::encode_jpeg(side, side, std::vector<std::uint32_t>(side * side, argb), 90);
  return std::string(bytes.begin(), bytes.end());
}

// Runs the action on the calling thread, as a click handler would. The action is a pointer and is
// dereferenced unchecked, so it must not be null.
void act(Ui& ui, const locker::Action& action) { (*action)(ui); }

// False both for an image view that has no picture yet and for a node of another kind. The node
// itself must still be live, since the lookup is dereferenced without a check.
bool shows_picture(Ui& ui, NodeId view) {
  const auto* image = ui.node(view)->kind.get<dori_ui::node::ImageViewData>();
  return image && image->image.has_value();
}

// A missing node and a node without an inline style both give "", so searching the result for a
// colour fails an expectation instead of crashing.
std::string style_of(Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  return n && n->inline_style ? *n->inline_style : "";
}

// The signed-in player's surroundings for each test: shell, fake server, cosmetics files and
// wallet. A test makes one, opens a section with open(), runs actions through act() and then
// settles the world, because most writes land on a worker after the action has returned.
struct WardrobeWorld {
  BuiltShell shell{true};

  // The Locker's state is reached through a free function and outlives a single test, so it is
  // reset first; otherwise a pick left by the previous test would be taken as this player's. The
  // catalogue and pictures are in place before a page is opened, so the first build can already
  // use them.
  WardrobeWorld() {
    *locker::state() = locker::LockerState{};
    shell.sign_in();
    write_file(data_dir() / "cache" / "cosmetics" / "launcher-catalog.json", kPetsAndShields);
    write_file(data_dir() / "cache" / "cosmetics" / "pets" / "ember.jpg", jpeg_of(0xFFFF5A2A, 120));
    write_file(data_dir() / "cache" / "cosmetics" / "pets" / "frost.jpg", jpeg_of(0xFF38B6FF, 120));
    write_file(data_dir() / "cache" / "cosmetics" / "pets" / "shadow.jpg", jpeg_of(0xFF8A3CFF, 120));
    // The same wallet is served and, two statements below, applied directly. The direct apply
    // makes ownership known before the first page is built, and a refresh during a test then finds
    // the same owned set unless the test routes another reply.
    shell.world.server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(kOwnedPets));
    shell.app->net()->core->token->set("session-1");
    EXPECT_TRUE(dori_net::social::store::apply_wallet(*shell.app->net()->store, Json::parse(kOwnedPets)));
  }
  // The cape library's player is set globally and one test changes it, so it is cleared here for
  // the next one. The destructor's body runs before the members are destroyed, so the shell still
  // exists at this point.
  ~WardrobeWorld() { dori_core::data::cape_library::set_player(std::nullopt); }

  Ui& ui() { return shell.ui(); }
  fs::path data_dir() const { return shell.data_dir(); }
  NodeId open(std::uint8_t kind) { return open_locker(shell, kind); }
  NodeId page() { return shell.shown_page(); }
  // A rebuild replaces the body but keeps the page node, so comparing this id before and after an
  // action tells whether the page was built again. The page must have at least one child.
  NodeId body() { return ui().children(page()).front(); }
  // The newest toast's text and its icon badge's style; empty without one.
  std::pair<std::string, std::string> last_toast() {
    // The last match is taken as the newest toast. Inside a toast the first child is the icon
    // badge and the last child is the text, an order that note_toasts() relies on as well.
    const std::vector<NodeId> toasts = ui().lookup_all(ui().windows()[shell.handles.window].root, ".toast");
    if (toasts.empty()) return {};
    const std::vector<NodeId> parts = ui().children(toasts.back());
    return {ui().text(parts.back()), style_of(ui(), parts.front())};
  }
  // The toasts showing now.
  std::vector<NodeId> toast_nodes() { return ui().lookup_all(ui().windows()[shell.handles.window].root, ".toast"); }
  // A toast, read while it showed.
  struct Told {
    NodeId node;
    std::string text, badge;
  };
  // Adds to `told` the toasts showing now that were not among `before` (nor
  // in `told` yet). A toast that ran out while a write was waited for is no
  // change: pulses move its time on however long the write takes.
  void note_toasts(const std::vector<NodeId>& before, std::vector<Told>& told) {
    // Toasts are told apart by node and not by text, so two toasts with equal words count as two,
    // while one toast noted twice is kept once. That lets a caller note both before and after
    // waiting for a write.
    for (const NodeId toast : toast_nodes()) {
      const auto same = [&](const Told& t) { return t.node == toast; };
      if (std::find(before.begin(), before.end(), toast) != before.end() || std::any_of(told.begin(), told.end(), same)) {
        continue;
      }
      // Text and style are copied now, because the toast's nodes may be gone by the time an
      // expectation reads them.
      const std::vector<NodeId> parts = ui().children(toast);
      told.push_back({toast, ui().text(parts.back()), style_of(ui(), parts.front())});
    }
  }
  Json file(const std::string& name) {
    // A missing file gives a null value, and the parse below is told not to throw on bad text.
    // Neither result is an object, so callers check is_object() before they look up a key.
    if (!fs::exists(data_dir() / "config" / name)) return Json();
    return Json::parse(dori::testsupport::read_file(data_dir() / "config" / name), nullptr, false);
  }
  // Compares whole texts, never parts of them: shows("2") is not satisfied by a label reading
  // "12". This is what makes the checks of the section counts meaningful.
  bool shows(const std::string& text) {
    const std::vector<std::string> all = shell.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // The cells of the section, "None" first.
  std::vector<NodeId> cells() {
    // The worn cell is found under a class of its own, so the two lookups are joined and sorted
    // back into reading order, by row and then from left to right. Equal y values mark one row.
    // Index 0 is then "None" and index 1 the first item, whichever of them is worn.
    std::vector<NodeId> out = ui().lookup_all(page(), ".locker-cell");
    const std::vector<NodeId> worn = ui().lookup_all(page(), ".locker-cell-worn");
    out.insert(out.end(), worn.begin(), worn.end());
    std::sort(out.begin(), out.end(), [&](NodeId a, NodeId b) {
      return ui().bounds_in_window(a).y < ui().bounds_in_window(b).y ||
             (ui().bounds_in_window(a).y == ui().bounds_in_window(b).y &&
              ui().bounds_in_window(a).x < ui().bounds_in_window(b).x);
    });
    return out;
  }
};

TEST(LockerEquip, EachEquipStoresItsFileAndShowsItsToast) {
  WardrobeWorld w;
  // The cases below share this one page and one set of files, and run in table order. A take-off
  // follows the equip it undoes, so it has something to remove.
  const NodeId page = w.open(locker::kPets);
  struct Case {
    locker::Action action;
    const char* file;
    const char* key;
    Json stored;
    const char* toast;  // empty: none
  };
  // There are two ways to take off: wings pass true as the last argument, meaning the item is worn
  // already, while kill effects, pets and shields pass an empty id. Either way the expected stored
  // value is null.
  const Case cases[] = {
      {locker::wings_equip(page, "angel", false), "cosmetics-wings.json", "wingsId", "angel",
       "Wings equipped - they show in your next game"},
      {locker::wings_equip(page, "angel", true), "cosmetics-wings.json", "wingsId", nullptr, ""},
      {locker::aura_equip(page, "ember", false), "cosmetics-aura.json", "auraId", "ember",
       "Aura equipped - it shows in your next game"},
      {locker::kill_fx_equip(page, "gg", false), "cosmetics-killfx.json", "effectId", "gg",
       "Kill effect equipped - it plays in your next game"},
      {locker::kill_fx_equip(page, "", false), "cosmetics-killfx.json", "effectId", nullptr, ""},
      {locker::pet_equip(page, "ember"), "pets.json", "pet", "ember", "Pet picked - it joins you in your next game"},
      {locker::pet_equip(page, ""), "pets.json", "pet", nullptr, "Pet put away"},
      {locker::shield_equip(page, "oak"), "cosmetics-shield.json", "shieldId", "oak", "Shield skin equipped"},
      {locker::shield_equip(page, ""), "cosmetics-shield.json", "shieldId", nullptr, "Shield skin taken off"},
  };
  for (const Case& c : cases) {
    // Toasts of earlier cases may still be on screen, so they are remembered here and only newer
    // ones are counted for this case.
    const std::vector<NodeId> before = w.toast_nodes();
    std::vector<WardrobeWorld::Told> told;
    act(w.ui(), c.action);
    // Told at once, or (the shield) once the write is known to have worked.
    w.note_toasts(before, told);
    // The file is written on a worker.
    ASSERT_TRUE(w.shell.world.settle()) << c.file;
    // The second look catches a toast that appears only after the write. For the kinds that toast
    // at once it finds the same node again and adds nothing.
    w.note_toasts(before, told);
    const Json file = w.file(c.file);
    ASSERT_TRUE(file.is_object()) << c.file;
    // A take-off may drop the key or store null; both read as null here, so either form of the
    // file is accepted.
    const Json value = file.contains(c.key) ? file[c.key] : Json();
    EXPECT_EQ(value, c.stored) << c.file << " " << file.dump();
    // Tests the first character of the text: "" stands for a silent case, where any new toast is a
    // failure.
    if (*c.toast) {
      ASSERT_EQ(told.size(), 1u) << c.file;
      EXPECT_EQ(told.front().text, c.toast);
      EXPECT_NE(told.front().badge.find("#3DDC97"), std::string::npos) << "success is green";
    } else {
      EXPECT_TRUE(told.empty()) << c.file << ": a take-off shows no toast";
    }
  }
  EXPECT_TRUE(w.ui().live(w.page())) << "every action rebuilt the same page";
  // The actions captured this page when the table was made, so a page shown anew would have left
  // the later ones working on a dead node.
  EXPECT_EQ(w.page(), page);
}

// The wings and cloak stores notify the cosmetics listeners, which show the
// Locker again for a change made elsewhere; the page's own wear has rebuilt
// it already, so the page is built once per wear.
TEST(LockerEquip, AWearBuildsThePageOnceAndAChangeFromElsewhereShowsItAgain) {
  WardrobeWorld w;
  const NodeId page = w.open(locker::kWings);
  // The listeners are what could cause a second build: without them installed, the checks that the
  // page is kept would pass without proving anything.
  app::install_cosmetics_listeners(w.shell.app, w.ui());
  // Wings and cloaks are both covered, each put on and then taken off, because their body is built
  // at different moments: for a cloak only when the worker's write completes.
  const std::pair<const char*, locker::Action> wears[] = {
      {"wings on", locker::wings_equip(page, "angel", false)},
      {"wings off", locker::wings_equip(page, "angel", true)},
      {"cloak on", locker::wear_or_take_off(page, "lib:moss", false)},
      {"cloak off", locker::wear_or_take_off(page, "lib:moss", true)},
  };
  for (const auto& [name, action] : wears) {
    // The body is looked up anew for every wear, since the one before was replaced by the previous
    // case.
    const NodeId before = w.body();
    act(w.ui(), action);
    // A cloak is written on a worker: its completion builds the body.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.body() != before; })) << name << ": the wear built the body";
    // The body as the wear built it. It must still be the same node after the posted notices have
    // run and the workers are idle, which proves that there was one build and not two.
    const NodeId built = w.body();
    w.shell.world.pulses(3);  // the notices posted meanwhile run
    ASSERT_TRUE(w.shell.world.settle()) << name;
    EXPECT_EQ(w.page(), page) << name << ": the page was not shown again";
    EXPECT_EQ(w.body(), built) << name << ": nor its body built again";
  }

  // Another thread's change is not on the page yet: the Locker shows again.
  std::thread other([env = w.shell.app->env()] { ASSERT_TRUE(dori_core::data::wings::set_equipped(env, "angel")); });
  // Joined before the wait, so the write is finished and only its notice is left for the pulses to
  // deliver. Here the page node itself changes, unlike a wear from the page, which replaces just
  // the body.
  other.join();
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.page() != page; }));
  EXPECT_TRUE(w.ui().live(w.page()));
}

TEST(LockerEquip, AFailedWriteStillToastsButTheShieldReportsIt) {
  WardrobeWorld w;
  const NodeId page = w.open(locker::kShield);
  // The account's folder is a file: no cosmetics file can be written.
  dori_core::data::cape_library::set_player("feedface");
  // A plain file stands where the account's folder would have to be, so creating anything below it
  // fails on every platform without touching permissions.
  write_file(w.data_dir() / "config" / "accounts" / "feedface", "not a folder");

  // The wings toast is shown before the result of the write is known, so it appears even though
  // nothing can be stored. The shield's toast waits for the result and can therefore report the
  // failure.
  act(w.ui(), locker::wings_equip(page, "angel", false));
  EXPECT_EQ(w.last_toast().first, "Wings equipped - they show in your next game");
  // Taken after the wings action, which rebuilds the body itself; the comparison below then speaks
  // only for the shield.
  const NodeId body = w.body();
  act(w.ui(), locker::shield_equip(page, "oak"));
  EXPECT_NE(w.body(), body) << "the page is rebuilt at once";
  EXPECT_EQ(locker::worn_kept().shield, "oak") << "showing the shield while it is written";
  // Before this wait the kept read shows the shield as if it had been stored. The failed write
  // must take that back: the expectations below find no shield worn, which was the state before
  // the equip.
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.last_toast().first, "Couldn't save the shield");
  EXPECT_NE(w.last_toast().second.find("#E9C65A"), std::string::npos) << w.last_toast().second;
  EXPECT_EQ(locker::worn_kept().shield, std::nullopt) << "and what was worn before once the write failed";
  EXPECT_EQ(locker::worn_kept().wings_stored, std::nullopt);
  // Noted after the failure toast of the first equip, so that toast is not counted. The same list
  // of told toasts then serves both take-offs: empty after the silent one, a single entry after
  // the one that reports.
  const std::vector<NodeId> before = w.toast_nodes();
  std::vector<WardrobeWorld::Told> told;
  act(w.ui(), locker::shield_choice(page, ""));
  ASSERT_TRUE(w.shell.world.settle());
  w.note_toasts(before, told);
  EXPECT_TRUE(told.empty()) << "a failed take-off from the None cell stays silent";
  // The pick in the grid is separate from what is worn: it stays on "None" although the write
  // behind it failed.
  EXPECT_EQ(locker::state()->chosen_shield, "");
  act(w.ui(), locker::shield_equip(page, ""));
  ASSERT_TRUE(w.shell.world.settle());
  w.note_toasts(before, told);
  ASSERT_EQ(told.size(), 1u) << "the action bar's take-off tells";
  EXPECT_EQ(told.front().text, "Couldn't save the shield");
}

// Every kind's equip and take-off writes its file beside the UI thread:
// the page shows the change at once, from the kept read, and the file holds
// it once the write has landed. No step on the UI thread, its completions
// included, reads or writes a file there.
TEST(LockerEquip, EveryKindIsWrittenBesideTheUiThreadAndShownAtOnce) {
  WardrobeWorld w;
  namespace data = dori_core::data;
  const dori_core::Env& env = w.shell.app->env();
  const fs::path dir = w.data_dir();
  // These files give the cases something to change: an eligible OG badge to switch to, a hat for
  // the headwear case to remove and a worn shield for the first shield case to take off.
  ASSERT_TRUE(data::badges::save_og(dir, "eligible", true));
  data::wear::WearSettings worn;
  worn.slots = {{"head", "tophat"}};
  ASSERT_TRUE(data::wear::save_settings(dir, worn));
  ASSERT_TRUE(data::shields::set_equipped(env, "oak"));
  // Only an owned emote is read from the wheel.
  constexpr const char* kOwnedWallet =
      R"({"balance":500,"owned":["pet_ember","shield_oak","emote_wave","wear_fx_flamegloves"]})";
  // The server's reply is replaced along with the store's wallet. With only the store changed, a
  // refresh could bring back the first wallet, which owns neither the emote nor the glove effect.
  w.shell.world.server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(kOwnedWallet));
  ASSERT_TRUE(dori_net::social::store::apply_wallet(*w.shell.app->net()->store, Json::parse(kOwnedWallet)));
  const NodeId page = w.open(locker::kPets);
  // The emote cases write to the chosen wheel slot. The slot counts from zero, so the same 2
  // indexes the kept slots and the stored ones below.
  locker::state()->chosen_wheel_slot = 2;
  // The kept read of the files above, before the strict part starts.
  ASSERT_TRUE(w.shell.world.pulse_until([] { return locker::worn_kept().shield == "oak"; }));
  // Lets work started by opening the page finish, so that nothing of it runs within the strict
  // part or is mistaken for the effect of a case.
  ASSERT_TRUE(w.shell.world.settle());
  using Files = locker::WornFiles;
  // Each case has two views of one change: "shown" looks at the kept read in memory, "stored"
  // reads the file again through the data layer.
  struct Case {
    const char* name;
    locker::Action action;
    std::function<bool(const Files&)> shown;  // at once
    std::function<bool()> stored;              // once written
  };
  // Order matters: an "off" case undoes the "on" case above it, except for the shield, which
  // starts out worn and is taken off first. The free colour is stored as a signed 32-bit value
  // with full alpha: 0xFF0000 becomes 0xFFFF0000, which is -65536.
  const Case cases[] = {
      {"wings", locker::wings_equip(page, "angel", false), [](const Files& f) { return f.wings_stored == "angel"; },
       [&] { return data::wings::equipped(dir) == "angel"; }},
      {"wings off", locker::wings_choice(page, ""), [](const Files& f) { return !f.wings_stored; },
       [&] { return !data::wings::equipped(dir); }},
      {"aura", locker::aura_equip(page, "ember", false), [](const Files& f) { return f.aura_stored == "ember"; },
       [&] { return data::auras::equipped(dir) == "ember"; }},
      {"aura off", locker::aura_choice(page, ""), [](const Files& f) { return !f.aura_stored; },
       [&] { return !data::auras::equipped(dir); }},
      {"kill effect", locker::kill_fx_equip(page, "gg", false), [](const Files& f) { return f.kill_effect == "gg"; },
       [&] { return data::kill_fx::equipped(dir) == "gg"; }},
      {"kill effect off", locker::kill_fx_choice(page, ""), [](const Files& f) { return !f.kill_effect; },
       [&] { return !data::kill_fx::equipped(dir); }},
      {"free colour", locker::free_colour(0xFF0000, nullptr), [](const Files& f) { return f.kill_free_colour == -65536; },
       [&] { return data::kill_fx::free_color(dir) == -65536; }},
      {"pet", locker::pet_equip(page, "ember"), [](const Files& f) { return f.pet == "ember"; },
       [&] { return data::pets::equipped(dir) == "ember"; }},
      {"pet off", locker::pet_choice(page, ""), [](const Files& f) { return !f.pet; },
       [&] { return !data::pets::equipped(dir); }},
      {"shield off", locker::shield_choice(page, ""), [](const Files& f) { return !f.shield; },
       [&] { return !data::shields::equipped(dir); }},
      {"shield", locker::shield_equip(page, "oak"), [](const Files& f) { return f.shield == "oak"; },
       [&] { return data::shields::equipped(dir) == "oak"; }},
      {"headwear off", locker::wear_choice(page, "head", ""), [](const Files& f) { return f.headwear == 0; },
       [&] { return !data::wear::slot_value(dir, "head"); }},
      {"glove effect", locker::wear_equip(page, "wrist", "fx_flamegloves", false),
       [](const Files& f) { return locker::worn_in_slot(f, "wrist") == "fx_flamegloves"; },
       [&] { return data::wear::slot_value(dir, "wrist") == "fx_flamegloves"; }},
      {"emote", locker::emote_to_slot(page, "wave", "Wave"),
       [](const Files& f) { return f.wheel_slots.size() > 2 && f.wheel_slots[2] == "wave"; },
       [&] { return data::emotes::slot(dir, 2) == "wave"; }},
      {"emote off", locker::emote_clear(page),
       [](const Files& f) { return f.wheel_slots.size() > 2 && !f.wheel_slots[2]; },
       [&] { return !data::emotes::slot(dir, 2); }},
      {"badge", locker::badge_choice(page, "og"), [](const Files& f) { return f.own_badge == "og"; },
       [&] { return data::badges::og_in_use(dir); }},
      {"badge off", locker::badge_choice(page, "dori"), [](const Files& f) { return f.own_badge == "dori"; },
       [&] { return !data::badges::og_in_use(dir); }},
  };
  // Made only after the setup, which reads and writes files on this thread, and kept until the end
  // of the test so that it covers every case.
  const dori::thread::RefuseAllowances strict;
  for (const Case& c : cases) {
    {
      // The mark lasts for this inner block only. The action and the layout run as UI work, while
      // the stored() check below reads files on this same thread and so has to come after the mark
      // has ended.
      const auto on_ui = dori::thread::mark_ui_thread();
      act(w.ui(), c.action);
      w.ui().layout();
    }
    // Checked before anything has settled, so it sees the value the action put there itself. The
    // same check after the wait proves that the read back from the file agrees.
    EXPECT_TRUE(c.shown(locker::worn_kept())) << c.name << ": shown at once";
    ASSERT_TRUE(w.shell.world.settle()) << c.name;
    EXPECT_TRUE(c.stored()) << c.name << ": written";
    EXPECT_TRUE(c.shown(locker::worn_kept())) << c.name << ": shown once read back";
  }
  // The glove effect's tint is in the file: the write's own read brings it.
  const std::vector<std::pair<std::string, std::uint32_t>>& effects = locker::worn_kept().limb_effects;
  // Only the glove effect is worn in a limb slot, so exactly one entry is expected. Its name is
  // matched by a part, which leaves the full name free to change.
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_NE(effects.front().first.find("flame"), std::string::npos) << effects.front().first;
}

// Quick equips of one kind land in the order they were made: the last one
// is on disk and on screen, a write still waiting gives way to a later one
// of its kind, and the same equip asked for again while it is written is
// not written twice.
TEST(LockerEquip, QuickEquipsOfOneKindEndWithTheLastOnDiskAndOnScreen) {
  WardrobeWorld w;
  const NodeId page = w.open(locker::kPets);
  ASSERT_TRUE(w.shell.world.settle());
  // Static because the subscription is never ended and may be called after this test has returned;
  // a local counter would be gone by then. It is atomic because a change may be announced from the
  // worker that writes.
  static std::atomic<int> writes{0};
  static std::once_flag counting;
  // Subscribing once per process keeps the count right when the test is repeated: a second
  // subscription would count each write twice.
  std::call_once(counting, [] { dori_core::data::pets::changed().subscribe([] { writes.fetch_add(1); }); });
  // The worn cell of the grid: 0 "None", 1 Ember Drake, 2 Frost Drake.
  const auto worn_cell = [&]() -> std::optional<std::size_t> {
    // Looks the cells up on every call, because a rebuild replaces them. No result means that no
    // cell is marked, which is different from 0, the "None" cell.
    const std::vector<NodeId> cells = w.cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (w.ui().has_class(cells[i], "locker-cell-worn")) return i;
    }
    return std::nullopt;
  };
  struct Case {
    const char* name;
    std::vector<std::string> picks;  // "" puts the pet away
    std::optional<std::string> last;
    int most_writes;
  };
  // With four picks in a row the first may already be on its way to disk, while the ones behind it
  // collapse into the last: ember, then frost, so two writes at most. The same pet picked twice
  // needs just one.
  const Case cases[] = {
      {"two", {"ember", "frost"}, "frost", 2},
      {"back and forth", {"ember", "frost", "ember", "frost"}, "frost", 2},
      {"then away", {"frost", "ember", ""}, std::nullopt, 2},
      {"twice the same", {"ember", "ember"}, "ember", 1},
  };
  for (const Case& c : cases) {
    // Every case starts from the shadow pet, which no case picks, so the first pick is always a
    // real change. The wait after storing it lets its own change notice be counted before the
    // starting number is taken.
    ASSERT_TRUE(w.shell.world.settle());
    (void)dori_core::data::pets::set_equipped(w.data_dir(), "shadow");
    ASSERT_TRUE(w.shell.world.settle());
    const int before = writes.load();
    // There is no pulse between the picks, so no completion can run in between and the later ones
    // meet a write that is still running or waiting.
    for (const std::string& pick : c.picks) act(w.ui(), locker::pet_equip(page, pick));
    // Read before settling: the screen already follows the last pick, not the one being written.
    EXPECT_EQ(locker::worn_kept().pet, c.last) << c.name << ": the last at once";
    ASSERT_TRUE(w.shell.world.settle()) << c.name;
    EXPECT_EQ(dori_core::data::pets::equipped(w.data_dir()), c.last) << c.name << ": on disk";
    EXPECT_EQ(locker::worn_kept().pet, c.last) << c.name << ": in the kept read";
    w.ui().layout();
    // Maps the expected pet to its place in the grid: frost is 2, ember is 1 and no pet is 0. The
    // layout just above is needed because the cells are ordered by their positions.
    EXPECT_EQ(worn_cell(), c.last == "frost" ? 2u : c.last == "ember" ? 1u : 0u) << c.name << ": in the grid";
    // An upper and a lower bound instead of an exact number, since it depends on the worker's
    // timing whether the first pick was already being written when the next one came.
    EXPECT_LE(writes.load() - before, c.most_writes) << c.name;
    EXPECT_GE(writes.load() - before, 1) << c.name;
  }
}

TEST(LockerEquip, NoneChoicesTakeOffAtOnceAndWearNothingAfterTheirBuild) {
  WardrobeWorld w;
  const NodeId page = w.open(locker::kPets);
  act(w.ui(), locker::pet_choice(page, ""));
  EXPECT_EQ(w.last_toast().first, "Pet put away") << "even with no pet worn";
  // The file is written on a worker.
  ASSERT_TRUE(w.shell.world.settle());
  // The key must be there although no pet was worn before: the choice is stored even when it
  // changes nothing.
  EXPECT_TRUE(w.file("pets.json").contains("pet"));

  // Both flags are set as a click on a cell leaves them. If a take-off did not clear them, the
  // build that follows could act on the old click and wear an item or open a menu at that point.
  for (const auto& choice : {locker::wings_choice(page, ""), locker::aura_choice(page, "")}) {
    {
      auto s = locker::state();
      s->cell_clicked = true;
      s->pending_click = locker::Point{10, 20};
    }
    act(w.ui(), choice);
    auto s = locker::state();
    EXPECT_FALSE(s->cell_clicked);
    EXPECT_FALSE(s->pending_click) << "a take-off empties the pending point";
  }
  // An empty text is a pick of "None" and differs from having no pick at all, where the selection
  // follows what is worn.
  EXPECT_EQ(locker::state()->chosen_wings, "");
  EXPECT_EQ(locker::state()->chosen_aura, "");
  act(w.ui(), locker::wings_choice(page, "angel"));
  EXPECT_EQ(locker::state()->chosen_wings, "angel");
}

TEST(LockerEquip, KillEffectChoicesAskForTheSoundOfTheEffectsThatHaveOne) {
  WardrobeWorld w;
  const NodeId page = w.open(6);
  struct Case {
    const char* id;
    bool sound;
  };
  // Ids are compared exactly: "Shatter" with a capital gets no sound although "shatter" has one.
  // The last case turns the flag on again after two silent ones.
  for (const Case c : {Case{"shatter", true}, Case{"Shatter", false}, Case{"flames", false}, Case{"gg", true}}) {
    // The generation is shared and only ever compared with an earlier value, so it is read just
    // before each choice. At least one step is asked for, since a choice may raise it more than
    // once.
    const std::uint64_t before = dori_ui::aura_fx::sound_generation().load();
    act(w.ui(), locker::kill_fx_choice(page, c.id));
    // Dereferenced, so the choice must have set the flag for a silent effect too; false and unset
    // are different here.
    EXPECT_EQ(*locker::state()->kill_fx_sound, c.sound) << c.id;
    EXPECT_GE(dori_ui::aura_fx::sound_generation().load(), before + 1) << "the previous sound stops";
    EXPECT_EQ(locker::state()->chosen_kill_effect, c.id);
  }
}

TEST(LockerEquip, TheFreeColourKeepsTheFileAndRestylesTheSwatches) {
  WardrobeWorld w;
  // Bare nodes are enough to serve as swatches: the action finds them by id and replaces their
  // inline style, and they need not be on a page.
  const NodeId white = w.ui().region();
  const NodeId red = w.ui().region();
  const auto swatches =
      std::make_shared<const std::vector<locker::Swatch>>(std::vector<locker::Swatch>{{white, 0xFFFFFF}, {red, 0xFF0000}});
  // The other keys are what could be lost here: changing the free colour has to read the file, set
  // its own key and write the rest back unchanged.
  write_file(w.data_dir() / "config" / "cosmetics-killfx.json", R"({"effectId":"gg","colors":{"gg":5}})");
  act(w.ui(), locker::free_colour(0xFFFFFF, swatches));
  ASSERT_TRUE(w.shell.world.settle());
  Json file = w.file("cosmetics-killfx.json");
  // White with full alpha is 0xFFFFFFFF, which is -1 as a signed 32-bit number.
  EXPECT_EQ(file["freeColor"], -1);
  EXPECT_EQ(file["colors"], Json::parse(R"({"gg":5})"));
  EXPECT_EQ(file["effectId"], "gg");
  EXPECT_EQ(style_of(w.ui(), white), locker::swatch_style(0xFFFFFF, true));
  EXPECT_EQ(style_of(w.ui(), red), locker::swatch_style(0xFF0000, false));

  // Valid JSON but a list, so there is no object to add the key to. The write starts from an empty
  // object and the file ends up holding only the new colour.
  write_file(w.data_dir() / "config" / "cosmetics-killfx.json", "[1, 2]");
  act(w.ui(), locker::free_colour(0xFF0000, swatches));
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_EQ(w.file("cosmetics-killfx.json"), Json::parse(R"({"freeColor":-65536})")) << "not an object reads as {}";
}

TEST(LockerEquip, OnlyOgSwitchesTheBadgeAndTheEmoteToastCountsFromOne) {
  WardrobeWorld w;
  const NodeId page = w.open(locker::kBadges);
  const auto& dir = w.data_dir();
  // The order lets every step show a change: "OG" in capitals switches off what "og" switched on,
  // and the second "og" switches it on again so that "dori" has something to switch off.
  for (const auto& [id, use] : std::vector<std::pair<std::string, bool>>{{"og", true}, {"OG", false}, {"og", true},
                                                                          {"dori", false}}) {
    act(w.ui(), locker::badge_choice(page, id));
    ASSERT_TRUE(w.shell.world.settle());
    EXPECT_EQ(dori_core::data::badges::og_in_use(dir), use) << id;
  }
  // Slots are stored from zero and shown from one, so slot 0 reads as "slot 1" in the toast.
  locker::state()->chosen_wheel_slot = 0;
  act(w.ui(), locker::emote_to_slot(page, "wave", "Wave"));
  EXPECT_EQ(w.last_toast().first, "Wave is on slot 1 - in your next game");
  EXPECT_EQ(locker::state()->chosen_emote, "wave");
}

TEST(LockerPets, EveryPetIsListedTheUnownedDimmedWithTheirHint) {
  WardrobeWorld w;
  w.open(locker::kPets);
  // The number comes from the built-in list and not from the catalogue, which offers only two pets
  // here. A pet added to the build therefore needs no change in this test.
  const std::size_t pets = dori_core::data::pets::builtins()->size();
  EXPECT_TRUE(w.shows("Pets"));
  EXPECT_TRUE(w.shows(std::to_string(pets)));
  EXPECT_FALSE(w.shows("Get more"));
  const std::vector<NodeId> cells = w.cells();
  // One more than the pets, for the "None" cell in front of them.
  ASSERT_EQ(cells.size(), pets + 1);
  EXPECT_TRUE(w.ui().has_class(cells[0], "locker-cell-worn")) << "\"None\" is worn with no pet";
  EXPECT_EQ(w.ui().node(cells[1])->opacity, 1) << "Ember Drake is owned";
  EXPECT_DOUBLE_EQ(w.ui().node(cells[2])->opacity, 0.45) << "Frost Drake is not";
  EXPECT_TRUE(w.shows("Your pet follows you in game. Tricks, size and when it reacts to hits are the Pets module's "
                      "settings in game."));
  // Every background job takes the next id, so an unchanged last id after 30 pulses means that
  // none was started. It would catch a page that reads its files again on each frame.
  const std::uint64_t jobs = widgets::completions::last_id();
  w.shell.world.pulses(30);
  EXPECT_EQ(widgets::completions::last_id(), jobs) << "the page at rest starts nothing";

  const NodeId page = w.page();
  // Choosing an unowned pet equips nothing and shows where to get it, with the catalogue's price
  // written in groups of thousands.
  act(w.ui(), locker::pet_choice(page, "frost"));
  EXPECT_TRUE(w.shows("Frost Drake is in the Store - 12,000 Dori Coins. Buy it there and it's yours to take out here."));
  // The name still comes from the built-in list. Only the price is unknown, so the hint names the
  // Store in its place.
  act(w.ui(), locker::pet_choice(page, "shadow"));
  EXPECT_TRUE(w.shows("Shadow Drake is in the Store - open the Store. Buy it there and it's yours to take out here."))
      << "a pet the catalogue does not offer";
}

TEST(LockerPets, APrimaryClickOnAnOwnedPetWearsItOnce) {
  WardrobeWorld w;
  const NodeId page = w.open(locker::kPets);
  // Index 1 is the first cell behind "None". This node is used just for its position, as the
  // click's rebuild may replace it.
  const NodeId ember = w.cells()[1];
  const dori_ui::ui::Bounds at = w.ui().bounds_in_window(ember);
  // Clicks the middle of the cell through the window's pointer handling, so hit testing and the
  // cell's own handler take part, which calling an action directly would skip.
  dori_ui::testing::Pointer{w.ui(), w.shell.handles.window}.click_at(at.x + at.width / 2, at.y + at.height / 2);
  // Told as the click is taken; the file is written on a worker.
  EXPECT_TRUE(w.shell.world.pulse_until(
      [&] { return w.last_toast().first == "Pet picked - it joins you in your next game"; }));
  // The toast is no sign of the write being done, so the file is waited for on its own.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return dori_core::data::pets::equipped(w.data_dir()) == "ember"; }));
  w.shell.world.pulses(2);
  w.ui().layout();
  EXPECT_TRUE(w.shows("WORN"));
  EXPECT_TRUE(w.ui().has_class(w.cells()[1], "locker-cell-worn"));
  EXPECT_EQ(w.page(), page);
  // Taken once the pet is worn and the page rebuilt. A second wear from the following frames would
  // add a toast that is not in this list.
  const std::vector<NodeId> before = w.toast_nodes();
  w.shell.world.pulses(4);
  std::vector<WardrobeWorld::Told> told;
  w.note_toasts(before, told);
  EXPECT_TRUE(told.empty()) << "the worn pet has no action bar to wear it again";
}

TEST(LockerPets, TheBarShowsNoneForAnEmptyPickWhileAPetIsWornAndPutsItAway) {
  WardrobeWorld w;
  (void)dori_core::data::pets::set_equipped(w.data_dir(), "ember");
  // The pet was stored before this call, so the page's first read already finds it worn.
  const NodeId page = w.open(locker::kPets);
  EXPECT_EQ(locker::pet_pick(), "ember") << "the first read takes the worn pet";
  std::vector<std::pair<std::string, bool>> menus;
  locker::Action wear;
  // Replaces the real menu by one that records what it was asked to show. It holds references to
  // this test's locals and must be removed before they go out of scope.
  locker::set_menu_opener([&](Ui&, locker::Point, std::string name, bool worn, locker::Action primary, locker::Action,
                              std::vector<locker::MenuRow>) {
    menus.emplace_back(name, worn);
    wear = primary;
  });
  const auto secondary_rebuild = [&] {
    // A pending point is what a secondary click leaves behind. The next build uses it up and opens
    // the menu there, provided the current pick has an action bar.
    locker::state()->pending_click = locker::Point{300, 300};
    locker::rebuild(w.ui(), page);
    w.shell.world.pulses(2);
  };
  secondary_rebuild();
  EXPECT_TRUE(menus.empty()) << "the worn pet is current: no bar, no menu";
  // An empty pick while a pet is worn is a real change to offer, so the bar and its menu appear
  // under the name "None", marked as not worn.
  locker::state()->chosen_pet = "";
  secondary_rebuild();
  // The opener goes back to the default as soon as the recording is done, before the recorded
  // action is run.
  locker::set_menu_opener(nullptr);
  ASSERT_EQ(menus, (std::vector<std::pair<std::string, bool>>{{"None", false}}));
  act(w.ui(), wear);
  EXPECT_EQ(w.last_toast().first, "Pet put away");
  // The file is written on a worker.
  ASSERT_TRUE(w.shell.world.settle());
  EXPECT_FALSE(dori_core::data::pets::equipped(w.data_dir()));
}

TEST(LockerPicks, PetShieldAndKillEffectPicksOverTheFiles) {
  WardrobeWorld w;
  w.open(locker::kSkin);
  // The first call stores what it finds, here "" for no pet. From then on the stored pick is
  // returned, which is why the equip below does not change it.
  EXPECT_EQ(locker::pet_pick(), "");
  EXPECT_EQ(locker::state()->chosen_pet, "") << "nothing worn stores the empty text";
  (void)dori_core::data::pets::set_equipped(w.data_dir(), "ember");
  EXPECT_EQ(locker::pet_pick(), "") << "a later equip leaves the pick alone";
  EXPECT_EQ(locker::shield_pick(), "");

  // The picks follow the equip files as a build's read of them found them.
  const auto read = [&] {
    // A rebuild starts the read of the equip files and the wait lets it land. Without both, a file
    // written by hand is not noticed.
    locker::rebuild(w.ui(), w.shell.shown_page());
    EXPECT_TRUE(w.shell.settle_motion());
  };
  write_file(w.data_dir() / "config" / "cosmetics-killfx.json", R"({"effectId":"gg"})");
  read();
  EXPECT_EQ(locker::kill_fx_pick(), "gg");
  write_file(w.data_dir() / "config" / "cosmetics-killfx.json", R"({"effectId":"meteor"})");
  // The file has already changed, yet the pick comes from the kept read and touches no disk.
  EXPECT_EQ(locker::kill_fx_pick(), "gg") << "the last read until a newer lands";
  read();
  EXPECT_EQ(locker::kill_fx_pick(), "meteor") << "no pick follows the worn effect";
  // Unlike the pet, an effect pick that only follows the worn effect is never stored, so it keeps
  // following later changes of the file.
  EXPECT_FALSE(locker::state()->chosen_kill_effect);
  locker::state()->chosen_kill_effect = "vortex";
  EXPECT_EQ(locker::kill_fx_pick(), "vortex") << "a stored pick wins";
}

// A new owned set builds the shown page's body again, in the same page;
// once the Locker is left, it builds nothing.
TEST(LockerCompletions, AnOwnedChangeBuildsThePageAgainOnlyWhileItIsShown) {
  WardrobeWorld w;
  w.open(locker::kPets);
  w.shell.world.server.route("GET", "/v1/store/wallet",
                             dori::testsupport::Reply::json(R"({"balance":500,"owned":["pet_ember","pet_frost"]})"));
  const NodeId page = w.page();
  const NodeId body = w.body();
  // Position 2 is the frost pet, behind "None" and the ember pet. at() fails with an exception if
  // the grid is shorter than that.
  EXPECT_DOUBLE_EQ(w.ui().node(w.cells().at(2))->opacity, 0.45) << "Frost Drake is not owned yet";
  // The section is the catalogue's first child. Its node id is the evidence for a rebuild, since
  // page and body are expected to stay.
  const NodeId section = w.ui().children(w.ui().lookup_all(page, ".locker-catalog").at(0)).at(0);
  locker::refresh_owned(w.ui());
  ASSERT_TRUE(w.shell.world.pulse_until([&] {
    return w.ui().children(w.ui().lookup_all(page, ".locker-catalog").at(0)).at(0) != section;
  })) << "a new owned set builds the section again";
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.page(), page) << "in the page shown";
  EXPECT_EQ(w.body(), body) << "the rest of the body is kept";
  EXPECT_TRUE(w.ui().lookup_all(w.page(), ".locker-kinds").size() == 1);
  EXPECT_EQ(w.ui().node(w.cells().at(2))->opacity, 1) << "Frost Drake is owned now";

  // The reply takes the frost pet away again, so this refresh does bring a change. The page is
  // left straight after asking, so the answer comes to a Locker that is no longer shown and must
  // not bring it back.
  w.shell.world.server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(kOwnedPets));
  locker::refresh_owned(w.ui());
  w.shell.app->navigate(w.ui(), "home");
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_EQ(w.shell.app->state().borrow()->page, "home") << "the Back action is no longer the Locker's";
  EXPECT_TRUE(w.ui().lookup_all(w.shell.handles.content_host, ".locker-kinds").empty());
}

TEST(LockerEquip, EditPropertiesScrollsTheSectionToItsCardAtTheEnd) {
  WardrobeWorld w;
  w.open(locker::kPets);
  // The kinds list may scroll as well, so the pane is looked up inside the catalogue only, and the
  // check below makes sure there is just one to choose from.
  const std::vector<NodeId> panes = w.ui().lookup_all(w.ui().lookup_all(w.page(), ".locker-catalog").front(), ".scroll-pane");
  ASSERT_EQ(panes.size(), 1u);
  const auto* pane = w.ui().node(panes.front())->kind.get<dori_ui::node::ScrollPaneData>();
  ASSERT_EQ(pane->v_value, 0);
  // The two null actions belong to rows that are not run here. Only the second row's own action is
  // called.
  const auto rows = locker::action_menu_rows(2, "Angel", false, nullptr, nullptr, {});
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[1].text, "Edit properties");
  (*rows[1].action)(w.ui());
  EXPECT_EQ(pane->v_value, pane->v_max);
  // Without this check a section short enough to need no scrolling would pass, with both values at
  // 0.
  EXPECT_GT(pane->v_value, 0);
}

TEST(LockerPets, ThumbnailsAreRoundedDecodedAtTwiceTheSizeAndOnce) {
  WardrobeWorld w;
  w.open(locker::kSkin);
  const fs::path file = w.data_dir() / "cache" / "cosmetics" / "pets" / "ember.jpg";
  const NodeId first = locker::pet_thumb(w.ui(), "ember", 38);
  const dori_ui::node::Node* n = w.ui().node(first);
  EXPECT_EQ(n->type_name, "ImageView");
  ASSERT_TRUE(n->clip);
  const auto* shape = w.ui().node(*n->clip)->kind.get<dori_ui::node::Shape>();
  ASSERT_TRUE(shape);
  // The rounding grows with the size: both arcs are 0.35 of the side, 38 * 0.35 = 13.3.
  const auto& clip = std::get<dori_ui::node::Rectangle>(shape->geometry);
  EXPECT_DOUBLE_EQ(clip.width, 38);
  EXPECT_DOUBLE_EQ(clip.arc_width, 13.3);
  EXPECT_DOUBLE_EQ(clip.arc_height, 13.3);
  // The key holds the size as well as the file, and 76 is twice the 38 asked for. The same picture
  // at another size is a separate entry in the cache.
  const std::string key = res::file_key(file, 76, 76);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return res::cached(key); }));
  const auto picture = res::file(file, 76, 76);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 76);
  EXPECT_EQ(picture->height(), 76);
  // The picture being in the cache is not enough: the view made before the decoding has to receive
  // it through its completion.
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return shows_picture(w.ui(), first); }));
  // Read again here because the first thumbnail has started a job of its own; the second one must
  // leave this number unchanged.
  std::uint64_t jobs = widgets::completions::last_id();
  const NodeId second = locker::pet_thumb(w.ui(), "ember", 38);
  EXPECT_TRUE(shows_picture(w.ui(), second)) << "the second view shows the cached picture at once";
  EXPECT_EQ(widgets::completions::last_id(), jobs) << "and decodes nothing";

  // An id that would lead out of the pictures' folder and an empty one are both turned away before
  // any job starts. The view is still made, so the layout keeps its place.
  for (const char* id : {"../ember", ""}) {
    jobs = widgets::completions::last_id();
    const NodeId empty = locker::pet_thumb(w.ui(), id, 38);
    EXPECT_EQ(widgets::completions::last_id(), jobs) << id << ": no file is looked at";
    w.shell.world.pulses(3);
    EXPECT_FALSE(shows_picture(w.ui(), empty)) << id;
    EXPECT_TRUE(w.ui().node(empty)->clip) << "still the rounded square";
  }

  // A pet without its picture: the picture thread looks for the file, the
  // UI thread never does; once it is known to be missing, later thumbnails
  // ask nothing until the Locker is opened again.
  for (int visit = 1; visit <= 2; ++visit) {
    // The first thumbnail of each visit costs exactly one job, and the one after it costs none
    // because the miss is remembered.
    jobs = widgets::completions::last_id();
    const NodeId asked = locker::pet_thumb(w.ui(), "nothere", 38);
    EXPECT_EQ(widgets::completions::last_id(), jobs + 1) << "visit " << visit << ": one look, off the UI thread";
    // Waits for the jobs started after the noted id, so the miss is recorded before the second
    // thumbnail asks for it.
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return widgets::completions::waiting_after(jobs) == 0; }));
    EXPECT_FALSE(shows_picture(w.ui(), asked));
    jobs = widgets::completions::last_id();
    const NodeId empty = locker::pet_thumb(w.ui(), "nothere", 38);
    EXPECT_EQ(widgets::completions::last_id(), jobs) << "visit " << visit << ": known to be missing";
    w.shell.world.pulses(3);
    EXPECT_FALSE(shows_picture(w.ui(), empty));
    EXPECT_TRUE(w.ui().node(empty)->clip) << "still the rounded square";
    // Opening the Locker again forgets the misses, so a picture that arrived in the meantime gets
    // its chance; visit 2 must therefore look once more.
    w.open(locker::kSkin);
  }
}

TEST(LockerShields, TheListFollowsWhatThePlayerMaySeeAndItsHint) {
  WardrobeWorld w;
  w.open(locker::kShield);
  EXPECT_TRUE(w.shows("Shields"));
  EXPECT_TRUE(w.shows("Oak Guard"));
  EXPECT_TRUE(w.shows("Sky Ward")) << "a free shield";
  EXPECT_FALSE(w.shows("Gold Wall")) << "neither free nor owned";
  // The count covers the visible shields only, Oak Guard and Sky Ward, and not the three in the
  // catalogue.
  EXPECT_TRUE(w.shows("2"));
  EXPECT_TRUE(w.shows("Your shield skin shows on the shield you hold and block with - for you and every Dori player "
                      "around you. A shield with a banner on it keeps its banner."));
  const NodeId page = w.page();
  // No name is known for this shield, so the hint falls back to the id itself.
  act(w.ui(), locker::shield_choice(page, "ghost"));
  EXPECT_TRUE(w.shows("ghost is in the Store - open the Store. Buy it there and it's yours to equip here."))
      << "a shield the catalogue does not carry";

  ASSERT_TRUE(dori_net::social::store::apply_wallet(
      *w.shell.app->net()->store, Json::parse(R"({"balance":1,"owned":["shield_oak"],"owner":true})")));
  // The wallet just applied marks the player as owner, which makes every shield visible but not
  // owned: the gold shield is listed, the count rises to 3 and its hint still gives the price.
  act(w.ui(), locker::shield_choice(page, "gold"));
  EXPECT_TRUE(w.shows("Gold Wall")) << "the owner sees every shield";
  EXPECT_TRUE(w.shows("3"));
  EXPECT_TRUE(w.shows("Gold Wall is in the Store - 3,000 Dori Coins. Buy it there and it's yours to equip here."));
}

// A shield cell shows the picture of its "preview" file, fetched from the
// service when the cosmetics files lack it; a shield without one keeps its
// empty picture.
TEST(LockerShields, ACellShowsItsCataloguePicture) {
  WardrobeWorld w;
  const std::string picture = jpeg_of(0xFFB08A5A, 48);
  // The file's id is the hash of its bytes, so it is worked out from the picture made here and
  // then used in both the route and the catalogue.
  const std::string file_id = dori_core::download::sha256_hex(picture);
  w.shell.world.server.route("GET", "/v1/assets/file/" + file_id, dori::testsupport::Reply::text(picture));
  // Replaces the catalogue written by the fixture. It has to be installed before the page is
  // opened, since the cells take their preview from it.
  dori_core::data::catalog::install(w.shell.app->env(), Json::parse(R"({"items":[
    {"id":"shield_oak","type":"shield","name":"Oak Guard","price":1500,"files":{"preview":")" + file_id + R"("}},
    {"id":"shield_sky","type":"shield","name":"Sky Ward","price":0}]})"));
  w.open(locker::kShield);
  const std::vector<NodeId> cells = w.cells();
  ASSERT_EQ(cells.size(), 3u) << "None, Oak Guard and Sky Ward";
  const auto view_of = [&](NodeId cell) {
    // Gives an empty id unless the cell holds exactly one picture view; the check that both nodes
    // are live then fails in place of a later lookup.
    const std::vector<NodeId> views = w.ui().lookup_all(cell, "ImageView");
    return views.size() == 1 ? views.front() : NodeId{};
  };
  const NodeId oak = view_of(cells[1]);
  const NodeId sky = view_of(cells[2]);
  ASSERT_TRUE(w.ui().live(oak) && w.ui().live(sky));
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return shows_picture(w.ui(), oak); }));
  // The width of 48 is that of the served file, which proves that this picture is shown and not
  // the general one for shields, which is 256 wide.
  EXPECT_EQ(w.ui().node(oak)->kind.get<dori_ui::node::ImageViewData>()->image->width(), 48);
  // One request serves the cell, however many frames passed while it was waited for.
  EXPECT_EQ(w.shell.world.server.count("GET", "/v1/assets/file/" + file_id), 1u);
  ASSERT_TRUE(w.shell.world.settle());
  // No preview file: the picture of shields, 256 a side, not an empty cell.
  ASSERT_TRUE(shows_picture(w.ui(), sky));
  EXPECT_EQ(w.ui().node(sky)->kind.get<dori_ui::node::ImageViewData>()->image->width(), 256);
}

TEST(LockerBadges, TheOgCardIsLockedUntilEligibleAndMarkedWhenChosen) {
  WardrobeWorld w;
  w.open(locker::kBadges);
  EXPECT_TRUE(w.shows("Only for the first players"));
  EXPECT_TRUE(w.shows("1"));
  EXPECT_EQ(w.ui().lookup_all(w.page(), ".badge-lock").size(), 1u);
  // With nothing stored, one card is on from the start while the other is locked, so a player is
  // never without a chosen badge.
  ASSERT_EQ(w.ui().lookup_all(w.page(), ".badge-card-on").size(), 1u);
  EXPECT_TRUE(w.shows("ON"));
  EXPECT_TRUE(w.shows("<Steve> gg"));
  const std::vector<NodeId> cards = w.ui().lookup_all(w.page(), ".badge-card");
  // The chosen card is found under the general class too, so both cards are counted here.
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(w.ui().bounds_in_window(cards[0]).y, w.ui().bounds_in_window(cards[1]).y) << "side by side";
  EXPECT_LT(w.ui().bounds_in_window(cards[0]).x, w.ui().bounds_in_window(cards[1]).x);

  // Made eligible outside the page: shown once the build's read lands.
  ASSERT_TRUE(dori_core::data::badges::save_og(w.data_dir(), "eligible", true));
  // The choice does two things needed here: it picks the OG badge and it causes the build whose
  // read finds the player eligible.
  act(w.ui(), locker::badge_choice(w.page(), "og"));
  ASSERT_TRUE(w.shell.settle_motion());
  w.ui().layout();
  EXPECT_TRUE(w.shows("Played in the first two weeks"));
  EXPECT_TRUE(w.shows("2"));
  EXPECT_TRUE(w.ui().lookup_all(w.page(), ".badge-lock").empty());
  // Still a single chosen card: the mark has moved from one to the other and was not added to
  // both.
  const std::vector<NodeId> on = w.ui().lookup_all(w.page(), ".badge-card-on");
  ASSERT_EQ(on.size(), 1u);
  EXPECT_TRUE(w.ui().lookup_all(on.front(), ".badge-art-og").size() == 1) << "the OG card is the chosen one";
}

TEST(LockerCompletions, ACatalogueChangeDropsTheWingPicturesAndReopensOnlyItsPage) {
  WardrobeWorld w;
  w.open(locker::kPets);
  auto& pictures = screens::store::art::wing_pictures();
  // Any small picture will do, as only its presence in the cache matters. It is stored under a
  // wing's id again for each case, because a changed catalogue empties the cache.
  const auto picture = res::image("logo.png", 8, 8);
  ASSERT_TRUE(picture);
  // Counted across all cases and not reset, so the expected numbers are running totals: the 1 in
  // the last two cases means that no further run was added.
  int runs = 0;
  // The two actions do the same but are separate objects. Which page is shown is decided by the
  // identity of its action, so only the one set as the page's action may run.
  const app::UiAction mine = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++runs; });
  const app::UiAction other = std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++runs; });
  w.shell.app->set_page_action(mine);
  struct Case {
    app::UiAction started;
    bool changed;
    bool emptied;
    int runs;
  };
  // In turn: nothing changed, so the picture is kept; changed with the same page shown, so it is
  // shown again; changed after another page took over; and changed with no page noted at all. The
  // last two empty the cache and run nothing.
  for (const Case& c : {Case{mine, false, false, 0}, Case{mine, true, true, 1}, Case{other, true, true, 1},
                        Case{nullptr, true, true, 1}}) {
    (void)pictures.insert("angel", *picture, picture->bytes());
    screens::store::art::after_catalog_refresh(w.ui(), c.started, c.changed);
    EXPECT_EQ(pictures.empty(), c.emptied);
    EXPECT_EQ(runs, c.runs);
  }
  // The cache is shared by the whole process, so it is left empty for the tests that follow.
  pictures.clear();
}

TEST(LockerCompletions, TheCommunityLoadsOnceAtATimeByTrimmedKeyAndAFailureIsNotRetried) {
  WardrobeWorld w;
  const NodeId page = w.open(locker::kPets);
  const auto started = [] { return widgets::completions::last_id(); };
  std::uint64_t jobs = started();
  // The spaces around the word must not become part of the key, or the same search typed a little
  // differently would load again.
  locker::state()->community_query = "  red ";
  locker::ensure_community(w.ui(), page);
  EXPECT_EQ(started(), jobs + 1);
  EXPECT_TRUE(locker::state()->community_loading);
  // The query changes while the first load is running. This ask starts nothing, and the running
  // load keeps the key it began with.
  locker::state()->community_query = "blue";
  locker::ensure_community(w.ui(), page);
  EXPECT_EQ(started(), jobs + 1) << "one load at a time";
  ASSERT_TRUE(w.shell.world.pulse_until([] { return !locker::state()->community_loading; }));
  // The key is the sort and the trimmed query joined by a bar. It names "red" although "blue" has
  // been typed since, so the list cannot be mistaken for the answer to the newer query.
  EXPECT_EQ(locker::state()->community_cache->key, "new|red") << "the key as it was asked";

  // A failure under the key of the query typed since.
  locker::state()->community_search_focus = true;
  // Stands for the page's search field while the player is typing in it, so the failure arrives
  // with a field that has the focus.
  const NodeId field = w.ui().text_field("blue", false, "text-field", "TextField");
  w.ui().insert_child(w.body(), Ui::kEnd, field);
  locker::state()->community_search = field;
  // Hands the failure over directly, as the load's completion would, so no real request has to
  // fail. The failure is kept with an empty list under its key, and that entry is what prevents
  // another try.
  locker::community_arrived(w.ui(), "new|blue", page, dori::Error(dori::ErrorKind::Other, "offline"));
  {
    auto s = locker::state();
    EXPECT_FALSE(s->community_loading);
    EXPECT_EQ(s->community_cache->error, "offline");
    EXPECT_TRUE(s->community_cache->list.empty());
  }
  jobs = started();
  // Both spellings trim to "blue" and so meet the stored failure.
  for (const char* query : {"blue", " blue  "}) {
    locker::state()->community_query = query;
    locker::ensure_community(w.ui(), page);
    EXPECT_EQ(started(), jobs) << "no second try for \"" << query << "\"";
  }
  // The sort is part of the key, which becomes "popular|blue". That has no entry yet, so a load
  // starts although the query is the same.
  locker::state()->community_sort = "popular";
  locker::ensure_community(w.ui(), page);
  EXPECT_EQ(started(), jobs + 1) << "another sort loads again";
  ASSERT_TRUE(w.shell.world.pulse_until([] { return !locker::state()->community_loading; }));
  // The field belongs to this test's Ui, so the shared state must not keep its id after the test
  // has ended.
  locker::state()->community_search.reset();
  locker::state()->community_search_focus = false;
}

TEST(LockerCloakFrames, AsksMeetOnOneDecodingAndAnEmptyListIsNotKept) {
  WardrobeWorld w;
  // Both frames use these same 64 x 32 red pixels and differ only in their timing, yet they must
  // come out as two frames.
  const std::vector<std::uint32_t> red(64 * 32, 0xFFFF0000);
  const dori_canvas::codec::GifFrame frames[] = {{red, 10}, {red, 20}};
  const auto gif = dori_canvas::codec::encode_gif(64, 32, frames);
  ASSERT_TRUE(gif);
  const auto cape = dori_core::data::cape_library::create_animated(
      w.shell.app->env(), "Red", std::string(gif->begin(), gif->end()), {}, std::nullopt);
  ASSERT_TRUE(cape) << cape.error().full();
  // The frames are cached under the library prefix and the cape's id, the same form of name that
  // wearing a library cloak uses.
  const std::string key = "lib:" + cape->id;
  std::vector<locker::Frames> got;
  const locker::FramesCallback keep = [&](Ui&, locker::Frames list) { got.push_back(std::move(list)); };
  const locker::FramesLoader load = locker::library_cloak_frames(*cape);
  const std::uint64_t before = widgets::completions::last_id();
  // Asked twice without a pulse in between, so the second ask is certain to come before the first
  // decoding has been delivered.
  load(w.ui(), keep);
  load(w.ui(), keep);
  EXPECT_EQ(widgets::completions::last_id(), before + 1) << "the second ask waits for the first decoding";
  EXPECT_EQ(locker::frames_waiting(key), 2u);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return got.size() == 2; }));
  // The lists are handed out as pointers, so this equality means one shared list and not two
  // decodings with equal content.
  EXPECT_EQ(got[0], got[1]) << "both receive the same list";
  EXPECT_EQ(got[0]->size(), 2u);
  EXPECT_EQ(locker::cached_frames(key, false), got[0]);
  EXPECT_FALSE(locker::cached_frames(key, true)) << "the viewers' map is another";
  // The callback runs within this call: no pulse follows before the count is checked, and nobody
  // is left waiting.
  load(w.ui(), keep);
  EXPECT_EQ(got.size(), 3u) << "a cached list comes at once";
  EXPECT_EQ(locker::frames_waiting(key), 0u);

  dori_core::data::cape_library::LibraryCape broken = *cape;
  // Another id gives the copy a cache key of its own. With the old id the frames cached above
  // would be returned and the missing file never tried.
  broken.id = "broken";
  broken.path = w.data_dir() / "no-such-bundle.zip";
  const locker::FramesLoader none = locker::library_cloak_frames(broken);
  // Two rounds are needed: the first shows that a failed decoding still answers its caller with an
  // empty list, the second that this list was not kept and the file is tried again.
  for (int round = 1; round <= 2; ++round) {
    const std::size_t seen = got.size();
    none(w.ui(), keep);
    EXPECT_EQ(locker::frames_waiting("lib:broken"), 1u) << "an empty list is decoded again, round " << round;
    ASSERT_TRUE(w.shell.world.pulse_until([&] { return got.size() == seen + 1; }));
    EXPECT_TRUE(got.back()->empty());
    EXPECT_FALSE(locker::cached_frames("lib:broken", false));
  }
}

TEST(LockerPictures, PetsAndBadgesAtScaleOne) {
  constexpr std::array<const char*, 3> kShownPets = {"ember.jpg", "frost.jpg", "shadow.jpg"};
  // A day in December, when the reindeer joins the others: the pictures
  // are the same whatever the month of the run.
  const FixedWallClock december(std::chrono::milliseconds(1'797'336'000'000));  // 2026-12-15 12:00 UTC
  WardrobeWorld w;
  struct Case {
    std::uint8_t kind;
    const char* golden;
  };
  // Both marks are stored, so the OG card is unlocked and is the chosen one in the picture.
  ASSERT_TRUE(dori_core::data::badges::save_og(w.data_dir(), "eligible", true));
  ASSERT_TRUE(dori_core::data::badges::save_og(w.data_dir(), "use", true));
  for (const Case c : {Case{locker::kPets, "locker_pets_x1"}, Case{locker::kBadges, "locker_badges_x1"}}) {
    w.open(c.kind);
    // The picture may only be taken once nothing moves and, for the pets, once the three listed
    // pictures are decoded at the size the cells use. Otherwise the result would depend on the
    // speed of the decoding thread.
    ASSERT_TRUE(w.shell.world.pulse_until([&] {
      if (testing::any_finite_motion(w.ui())) return false;
      if (c.kind != locker::kPets) return true;
      return std::all_of(kShownPets.begin(), kShownPets.end(), [&](const char* pet) {
        return res::cached(res::file_key(w.data_dir() / "cache" / "cosmetics" / "pets" / pet, 168, 168));
      });
    }));
    w.shell.world.pulses(2);
    if (c.kind == locker::kPets) {
      // Each picture keeps the 10 px the name bar keeps at its sides from
      // its box's edges.
      std::size_t pictures = 0;
      for (const NodeId view : w.ui().lookup_all(w.page(), "ImageView")) {
        const dori_ui::node::Node* box = w.ui().node(w.ui().node(view)->parent.value());
        // Picks out the pet pictures by their rounded clip and the height of their box. With 10 px
        // kept at the top and bottom, 84 of the 104 remain, and twice 84 is the 168 used in the
        // key above.
        if (!w.ui().node(view)->clip || box->height != 104) continue;
        ++pictures;
        const dori_ui::ui::Bounds inner = w.ui().bounds_in_window(view);
        const dori_ui::ui::Bounds outer = w.ui().bounds_in_window(*w.ui().node(view)->parent);
        EXPECT_GE(inner.y - outer.y, 10) << "top";
        EXPECT_GE(outer.y + outer.height - (inner.y + inner.height), 10) << "bottom";
        EXPECT_GE(inner.x - outer.x, 10) << "left";
      }
      // Makes sure the filter found the grid's pictures; if the box height changed, the loop would
      // skip them all and its checks would never run.
      EXPECT_GT(pictures, 3u);
    }
    // Holds the clock that drives the drawing at one moment, so that anything animated is painted
    // the same in every run.
    w.ui().set_fixed_clock(0);
    EXPECT_TRUE(dori_ui::testing::matches_golden(
        dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), c.golden));
  }
}

}  // namespace
}  // namespace dori_launcher::testing
