// The Locker's WINGS, AURAS, EMOTES, KILL EFFECT, HEADWEAR, BODYWEAR and
// NAME STYLE sections, headless in the main window's shell: a signed-in
// player who owns what the test says (a fake service backend) from a
// catalogue written here.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/key_press.hpp"
#include "dori/canvas/font/look_up.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/guards.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/json.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/locker/actions.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/screens/locker/look_editing.hpp"
#include "dori/launcher/screens/locker/name_preview.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "dori/launcher/screens/locker/sections.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/wings.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/locker_open.hpp"
#include "start/shell_fixture.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
namespace editor = screens::locker::name_style_editor;
namespace data = dori_core::data;
namespace fs = std::filesystem;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Ids carry a type prefix here that the tests drop when they name an item: wings_angel is picked
// as "angel", wear_crown as "crown". Three entries, wings_bat, wear_cap and wear_pack, are missing
// from kOwned, so a grid showing one of them to a player who isn't the owner has ignored
// ownership. The crown's mask file is what gives it a recolour card, which the cap lacks.
constexpr const char* kCatalogue = R"({"items":[
  {"id":"wings_angel","type":"wings","name":"Angel Wings","accent":"#f2e7c9"},
  {"id":"wings_neon","type":"wings","name":"Neon Wings","accent":"#3ff0ff"},
  {"id":"wings_bat","type":"wings","name":"Bat Wings"},
  {"id":"emote_wave","type":"emote","name":"Wave","accent":"#4aa3ff"},
  {"id":"emote_dance","type":"emote","name":"Dance"},
  {"id":"wear_cap","type":"wear","slot":"head","name":"Cap","price":1500,"accent":"#e05a2a"},
  {"id":"wear_crown","type":"wear","slot":"head","name":"Crown","files":{"mask":"aa"}},
  {"id":"wear_visor","type":"wear","slot":"face","name":"Visor"},
  {"id":"wear_chain","type":"wear","slot":"neck","name":"Gold Chain","accent":"#d9a83a"},
  {"id":"wear_watch","type":"wear","slot":"wrist","name":"Watch"},
  {"id":"wear_fx_flamegloves","type":"wear","slot":"wrist","name":"Flame Gloves","accent":"#ff7a2a"},
  {"id":"wear_fx_unknown","type":"wear","slot":"wrist","name":"Odd Gloves"},
  {"id":"wear_pack","type":"wear","slot":"back","name":"Backpack"}]})";

// The player owns the ids the test gives; the owner flag opens every item.
class Owned final : public dori_core::network::NoBackend {
 public:
  // Public so that a test can change it while the backend is installed. The methods read it on
  // each call, so a rebuild after the change works from the new list. It holds full catalogue ids,
  // prefix included.
  std::vector<std::string> ids;
  bool owner = false;
  bool is_owned(const std::string& id) const override { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  std::vector<std::string> owned_ids() const override { return ids; }
  bool is_owner() const override { return owner; }
};

// killfx_shatter and aura_ember are not in kCatalogue, yet the tests expect them as "Shatter" and
// "Ember Spiral", so those two kinds don't depend on this catalogue for their items.
// wear_fx_unknown is owned on purpose: it must turn up under neither Hands nor Hand FX.
const std::vector<std::string> kOwned = {"wings_angel", "wings_neon", "emote_wave", "emote_dance", "killfx_shatter",
                                         "aura_ember",  "wear_crown", "wear_visor", "wear_chain",  "wear_watch",
                                         "wear_fx_flamegloves", "wear_fx_unknown"};

// What the action bar of a build offers, seen through its menu.
struct Bar {
  // The text the bar shows, which is the item's name, "Slot 3: Wave" for an emote, or the bare id
  // for a worn item the grid doesn't list. The defaulted comparison lets a test compare a whole
  // optional Bar, with nullopt meaning that no bar was offered.
  std::string name;
  bool worn = false;
  bool operator==(const Bar&) const = default;
};

// The Locker's state, the remembered name style, the installed backend and the wear try-on live
// outside this object and outlast a test. The constructor therefore puts them in a known state and
// the destructor clears what a test may have left. Two of these worlds must not be alive at once,
// as they would share all of that.
struct SectionsWorld {
  BuiltShell shell;
  // Shared with the installed backend, so a test can edit ids or owner through this pointer after
  // the constructor has handed it over.
  std::shared_ptr<Owned> backend = std::make_shared<Owned>();

  // Scripted unless asked otherwise: every motion and fill at once.
  explicit SectionsWorld(bool signed_in = true, bool scripted = true) : shell(scripted) {
    *locker::state() = locker::LockerState{};
    editor::forget_remembered_style();
    if (signed_in) shell.sign_in();
    // Written before a page opens, since the Locker's lists come from this cached file. A test
    // that needs other items overwrites it after construction and before open().
    write_file(data_dir() / "cache" / "cosmetics" / "launcher-catalog.json", kCatalogue);
    shell.world.server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(R"({"balance":0,"owned":[]})"));
    shell.app->net()->core->token->set("session-1");
    backend->ids = kOwned;
    dori_core::network::install(backend);
  }
  ~SectionsWorld() {
    // The name-style cache lasts the run: the next test starts without
    // what this one put in it.
    editor::flush_writes();
    // This runs after the flush, so that no queued style write is still under way when the
    // remembered style is dropped. A destructor's body runs before its members are destroyed, so
    // the shell and its data folder still exist for both calls.
    editor::forget_remembered_style();
    data::wear::clear_try_on();
    dori_core::network::install(nullptr);
  }

  Ui& ui() { return shell.ui(); }
  fs::path data_dir() const { return shell.data_dir(); }
  fs::path config(const std::string& name) const { return dori_core::settings::account_config_path(data_dir(), name); }
  // A file that doesn't exist gives a null value and malformed text gives a discarded one, neither
  // throwing. contains() is false on both, so "no perWing" also holds before the file was first
  // written.
  Json file(const std::string& name) const {
    if (!fs::exists(config(name))) return Json();
    return Json::parse(dori::testsupport::read_file(config(name)), nullptr, false);
  }
  NodeId open(std::uint8_t kind) { return open_locker(shell, kind); }
  NodeId page() { return shell.shown_page(); }
  // Builds the page's content again in place and lays it out. Node ids taken from the old section
  // are stale afterwards, so tests look their cells and sliders up again.
  void rebuild() {
    locker::rebuild(ui(), page());
    ui().layout();
  }
  // The selected kind's section: the catalogue column's only child.
  NodeId section() {
    // Looked up afresh on each call because a rebuild replaces the nodes. With no catalogue
    // column, or more than one, it gives an empty id; with exactly one, that column must have a
    // child.
    const std::vector<NodeId> catalog = ui().lookup_all(page(), ".locker-catalog");
    return catalog.size() == 1 ? ui().children(catalog.front()).front() : NodeId{};
  }
  std::vector<std::string> texts(NodeId node) { return shell.texts_under(node); }
  // Compares whole texts, not parts of them: shows("Reset") would not match a longer label that
  // contains the word.
  bool shows(const std::string& text) {
    const std::vector<std::string> all = texts(section());
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  std::vector<std::string> texts_of(const std::string& selector) {
    std::vector<std::string> out;
    for (const NodeId n : ui().lookup_all(section(), selector)) out.push_back(ui().text(n));
    return out;
  }
  // The item cells in reading order.
  std::vector<NodeId> cells() {
    ui().layout();
    return cells_in_reading_order(ui(), section());
  }
  // How many cells the grid holds now, built or worn, in no order.
  std::size_t cell_count() {
    // The sum counts a worn cell once, because such a cell has locker-cell-worn in place of
    // locker-cell. A fresh headwear grid of 300 hats gives 300 plain cells and the worn "None", so
    // 301.
    return ui().lookup_all(section(), ".locker-cell").size() + ui().lookup_all(section(), ".locker-cell-worn").size();
  }
  // Relies on how a cell is built: its second child is the box that holds the text, and that box's
  // first child is the name. at(1) throws if a cell has fewer children, so a changed cell shows up
  // here first.
  std::string cell_name(NodeId cell) { return ui().text(ui().children(ui().children(cell).at(1)).front()); }
  std::vector<std::string> cell_names() {
    std::vector<std::string> out;
    for (const NodeId cell : cells()) out.push_back(cell_name(cell));
    return out;
  }
  bool worn(NodeId cell) { return ui().has_class(cell, "locker-cell-worn"); }
  // A build's action bar, asked for its menu as a secondary click would.
  std::optional<Bar> bar() {
    // Stays empty if the build has no action bar, which is how tests check that none is offered.
    // Asking has a side effect: the page is rebuilt, so nodes found before the call must be looked
    // up again, and a long grid starts filling from the beginning.
    std::optional<Bar> seen;
    // The opener stands in for the real menu and records only the name and the worn flag. It
    // captures the local result by reference, so it has to be taken out again before this function
    // returns.
    locker::set_menu_opener([&](Ui&, locker::Point, std::string name, bool is_worn, locker::Action, locker::Action,
                                std::vector<locker::MenuRow>) { seen = Bar{std::move(name), is_worn}; });
    // The click is left pending in the state and the build that follows picks it up. The opener is
    // called from a task posted by that build, so the order is click, rebuild, then run the posted
    // tasks.
    locker::state()->pending_click = locker::Point{1, 1};
    rebuild();
    ui().run_posted_tasks();
    locker::set_menu_opener(nullptr);
    // The point is dropped so that later builds in the same test don't go on treating the bar as
    // clicked there.
    locker::state()->action_bar_point.reset();
    return seen;
  }
  // A node that is gone and a node without an inline style both give the empty string.
  std::string style(NodeId node) {
    const dori_ui::node::Node* n = ui().node(node);
    return n && n->inline_style ? *n->inline_style : "";
  }
  dori_ui::testing::Pointer pointer() { return dori_ui::testing::Pointer{ui(), shell.handles.window}; }
  // Runs the shell until motion and the waiting work have ended, then lays out, so that positions
  // and cells can be read straight after. False means the shell did not come to rest; callers
  // assert on it, because what they check next would be half done.
  bool settle() {
    if (!shell.settle_motion()) return false;
    ui().layout();
    return true;
  }
};

// An Action is dereferenced before it is called, so it must hold a function; an empty one is not
// checked for.
void run_action(Ui& ui, const locker::Action& action) { (*action)(ui); }

// ---- Value texts --------------------------------------------------------------

// A kind switch reads the catalogue's lists once: the emotes and kill
// effects of its section, its stage and each of its cells come from the
// lists shared between builds while the catalogue and the owned items stay.
TEST(LockerSections, AKindSwitchReadsTheCatalogueListsOnce) {
  SectionsWorld w;
  const NodeId page = w.open(locker::kSkin);
  // The counter runs on for the whole process, so a switch is measured as the difference before
  // and after it. Settling comes before the second reading, so reads made by work the switch
  // started are counted too.
  const auto reads_of_a_switch = [&](std::uint8_t kind) {
    const std::uint64_t before = data::catalog::item_reads();
    locker::select_kind(w.ui(), page, kind);
    EXPECT_TRUE(w.shell.settle_motion());
    return data::catalog::item_reads() - before;
  };
  const struct {
    std::uint8_t kind;
    const char* name;
    const char* shown;
  } cases[] = {{locker::kEmotes, "Emotes", "Wave"}, {locker::kKillEffect, "Kill effect", "Shatter"}};
  for (const auto& c : cases) {
    // At most one and not exactly one, since opening the page may have read the list already.
    // After a trip to the skin kind and back, the count must be zero, as neither the catalogue nor
    // the owned ids changed in between.
    EXPECT_LE(reads_of_a_switch(c.kind), 1u) << c.name << ": its list once";
    EXPECT_TRUE(w.shows(c.shown)) << c.name;
    (void)reads_of_a_switch(locker::kSkin);
    EXPECT_EQ(reads_of_a_switch(c.kind), 0u) << c.name << ": again, none";
    EXPECT_TRUE(w.shows(c.shown)) << c.name;
  }
}

TEST(LockerLookText, SliderValuesReadAsTheCardShowsThem) {
  using locker::ValueText;
  const struct {
    double value;
    ValueText mode;
    const char* text;
  } cases[] = {{0.85, ValueText::Percent, "85%"},    {-0.3, ValueText::Percent, "-30%"},
               {1.0, ValueText::Percent, "100%"},    {0.25, ValueText::Signed, "+0.25"},
               {0, ValueText::Signed, "+0.00"},      {-0.004, ValueText::Signed, "-0.00"},
               {-0.1, ValueText::Signed, "-0.10"},   {-30, ValueText::Degrees, "-30\u00B0"},
               {45.2, ValueText::Degrees, "45\u00B0"}};
  for (const auto& c : cases) EXPECT_EQ(locker::value_text(c.value, c.mode), c.text) << c.value;

  const struct {
    double value;
    const char* text;
    std::int32_t stored;
  } colours[] = {{0.4, "Own", 0},        {1, "0\u00B0", 1},         {360, "359\u00B0", 360},
                 {360.5, "White", 361}, {361, "White", 361},        {361.5, "Rainbow", 362}};
  for (const auto& c : colours) {
    EXPECT_EQ(locker::colour_text(c.value), c.text) << c.value;
    EXPECT_EQ(locker::colour_value(c.value), c.stored) << c.value;
  }
  // Casting a NaN or an out-of-range double to an integer is undefined in C++, so both are settled
  // before the cast: NaN becomes 0, and 1e12 is held at the largest 32-bit value, 2147483647.
  EXPECT_EQ(locker::colour_value(std::nan("")), 0);
  EXPECT_EQ(locker::colour_value(1e12), std::numeric_limits<std::int32_t>::max());

  // Rows are numbered in the card's order: 0 Size, 1 Height, 2 Distance, 3 Spread, 4 and 5 the
  // flap's speed and strength, 6 Colour. Height changes sign both ways, so writing 0.25 stores
  // -0.25 and a stored 0.1 reads "-0.10".
  locker::WingLook look;
  locker::write_row(look, 1, 0.25);
  EXPECT_FLOAT_EQ(look.offset_y, -0.25f) << "Height is offsetY turned over";
  look.offset_y = 0.1f;
  EXPECT_EQ(locker::value_text(locker::row_value(look, 1), ValueText::Signed), "-0.10");
  look.color = 0;
  EXPECT_EQ(locker::row_value(look, 6), 361) << "a saved colour of 0 shows as White";
}

// ---- Wings and auras ----------------------------------------------------------

TEST(LockerWings, TheCardHasARowPerLookValueAndNeonItsColour) {
  SectionsWorld w;
  const struct {
    const char* id;
    std::vector<std::string> labels;
    std::vector<std::string> values;
  } cases[] = {
      {"angel",
       {"Size", "Height", "Distance", "Spread", "Flap speed", "Flap strength"},
       {"100%", "-0.10", "+0.00", "6\u00B0", "100%", "100%"}},
      {"neon",
       {"Size", "Height", "Distance", "Spread", "Flap speed", "Flap strength", "Colour"},
       {"100%", "+0.00", "+0.00", "6\u00B0", "100%", "100%", "White"}},
  };
  // Only the angel pair gets a saved look, so its card must read "-0.10" for Height while the neon
  // card stays at the defaults. That shows looks are kept per pair.
  data::wings::WingLook raised;
  raised.offset_y = 0.1f;
  ASSERT_TRUE(data::wings::set_look(w.shell.app->env(), "angel", raised));
  for (const auto& c : cases) {
    locker::state()->chosen_wings = c.id;
    w.open(2);
    EXPECT_EQ(w.texts_of(".t-body"), c.labels) << c.id;
    EXPECT_EQ(w.texts_of(".t-mono"), c.values) << c.id;
    EXPECT_TRUE(w.shows("How you wear them"));
    EXPECT_TRUE(w.shows("Saved for the game - it picks them up the next time it starts."));
  }
  // The page still shows the last case, neon, so there are seven sliders and the last is Colour.
  // Its values are codes, so it snaps to whole ticks; a stop between two codes would have no
  // meaning of its own.
  const std::vector<NodeId> sliders = w.ui().lookup_all(w.section(), ".slider");
  ASSERT_EQ(sliders.size(), 7u);
  EXPECT_EQ(w.ui().slider_value(sliders.back()), 361);
  const auto* colour = w.ui().node(sliders.back())->kind.get<dori_ui::node::SliderData>();
  EXPECT_TRUE(colour->snap_to_ticks);
  EXPECT_EQ(colour->major_tick_unit, 1);
}

// A look let go of and a reset are written beside the UI thread: the card
// a build makes shows the change at once from the kept read, the file holds
// it once the write landed, and no step on the UI thread reads or writes a
// file, the card's build included.
TEST(LockerWings, TheLookIsWrittenBesideTheUiThreadAndTheCardShowsItAtOnce) {
  SectionsWorld w;
  locker::state()->chosen_wings = "angel";
  w.open(2);
  ASSERT_TRUE(w.settle());
  // Declared after the page has opened and settled, so the work of opening is not held to it. It
  // lasts to the end of the test and covers each step and rebuild below.
  const dori::thread::RefuseAllowances strict;
  // The thread counts as the UI thread only while the step and its layout run. Settling and the
  // direct file reads of the checks happen outside this mark, because there file access is
  // expected.
  const auto on_ui_thread = [&](const std::function<void()>& step) {
    const auto on_ui = dori::thread::mark_ui_thread();
    step();
    w.ui().layout();
  };
  data::wings::WingLook raised;
  raised.offset_y = 0.25f;
  raised.spread = 12.0f;
  const struct {
    const char* name;
    std::function<void()> step;
    data::wings::WingLook stored;
    std::vector<std::string> shown;
  } cases[] = {
      {"let go of", [&] { locker::save_look(w.ui(), "angel", raised); }, raised,
       {"100%", "-0.25", "+0.00", "12\u00B0", "100%", "100%"}},
      {"reset", [&] { run_action(w.ui(), locker::reset_look(w.page(), "angel")); }, {},
       {"100%", "+0.00", "+0.00", "6\u00B0", "100%", "100%"}},
  };
  for (const auto& c : cases) {
    on_ui_thread(c.step);
    // Checked before anything has settled, so the value can't come from the file having been read
    // again. The same texts are compared after the write has landed, to catch a later read that
    // would bring back the old look.
    EXPECT_EQ(locker::saved_look("angel"), c.stored) << c.name << ": in the kept read at once";
    on_ui_thread([&] { w.rebuild(); });
    EXPECT_EQ(w.texts_of(".t-mono"), c.shown) << c.name << ": the card built at once";
    ASSERT_TRUE(w.settle()) << c.name;
    EXPECT_EQ(data::wings::look(w.shell.app->env().data_dir, "angel"), c.stored) << c.name << ": written";
    on_ui_thread([&] { w.rebuild(); });
    EXPECT_EQ(w.texts_of(".t-mono"), c.shown) << c.name << ": once read back";
  }
}

// The Locker's own writes of the equip files (a cloak, a wings look, the
// free kill effects' colour) wait on the equip files' writer for the writes
// queued there before them (a look worn from the loadouts, a Store pick),
// even one that has read its file already: none lands over the other.
TEST(LockerWrites, AWriteWaitsForTheEquipFilesWritesQueuedBeforeIt) {
  SectionsWorld w;
  w.open(2);
  ASSERT_TRUE(w.settle());
  const dori_core::Env env = w.shell.app->env();
  const fs::path dir = w.data_dir();
  // Makes a cloak in the library and gives its id, or an empty string if it could not be made. Two
  // are needed so that the earlier and the later write name different cloaks.
  const auto cloak = [&](const char* name) {
    const auto made = data::cape_library::create_animated(env, name, "GIF89a", {}, std::nullopt);
    return made ? made->id : std::string();
  };
  const std::string older_cloak = cloak("Older"), later_cloak = cloak("Later");
  data::wings::WingLook older_look, later_look;
  older_look.spread = 20.0f;
  later_look.spread = 12.0f;
  constexpr std::uint32_t kGreen = 0x30ff30;
  // The stored colour is a signed 32-bit ARGB value with a full top byte: 0x30ff30 becomes
  // 0xff30ff30, which reads as -13566160. Comparing with the bare 24-bit colour would not match.
  const auto green = static_cast<std::int32_t>(0xff000000u | kGreen);
  // What a read through the writer sees, the writes waiting there laid over.
  const auto waiting = [&dir] { return locker::worn_writes().read(dir, [] { return locker::WornFiles{}; }); };
  // Each case sets an older write, held open by pause, against a later change by the player. If
  // the later change went straight to the file, the older write would then finish over it and
  // both_kept would fail. If it waits in the queue, it lands second and holds.
  const struct {
    const char* name;
    // The write queued first; `pause` waits until the later change is in
    // the file or waits behind it.
    std::function<void(const std::function<void()>& pause)> older;
    std::function<void()> later;  // the player's later change
    std::function<bool()> later_seen;
    std::function<bool()> both_kept;
  } cases[] = {
      {"cloak",
       [&](const auto& pause) {
         pause();
         (void)data::cape_library::set_equipped(env, older_cloak);
       },
       [&] { run_action(w.ui(), locker::wear_or_take_off(w.page(), later_cloak, false)); },
       [&] { return data::cape_library::equipped(dir) == later_cloak || waiting().cloak_stored == later_cloak; },
       [&] { return data::cape_library::equipped(dir) == later_cloak; }},
      {"wings look",
       [&](const auto& pause) {
         pause();
         (void)data::wings::set_look(env, "angel", older_look);
       },
       [&] { locker::save_look(w.ui(), "angel", later_look); },
       [&] {
         const auto looks = waiting().wing_looks;
         return data::wings::look(dir, "angel") == later_look ||
                (looks.contains("angel") && looks.at("angel") == later_look);
       },
       [&] { return data::wings::look(dir, "angel") == later_look; }},
      {"free colour beside a kill effect's equip",
       [&](const auto& pause) {
         // As the equip does it, its read made before the colour's.
         (void)data::equip_file::update(
             env, "cosmetics-killfx.json",
             [&](Json& document) {
               // The pause sits inside the update, after the document was read and before it is
               // saved. A colour written to the file during that gap would be missing from this
               // document and lost when it is saved, so both keys survive only if the colour waits
               // its turn.
               pause();
               document["effectId"] = "phoenix";
             },
             "Couldn't save");
       },
       [&] { run_action(w.ui(), locker::free_colour(kGreen, nullptr)); },
       [&] { return data::kill_fx::free_color(dir) == green || waiting().kill_free_colour == green; },
       [&] {
         // The two changes touch different keys of one file, so both must be there at the end. In
         // the other cases both writes set the same value and the later one has to win.
         return data::kill_fx::free_color(dir) == green &&
                data::kill_fx::equipped(dir) == std::optional<std::string>("phoenix");
       }},
  };
  for (const auto& c : cases) {
    // The later change must not be visible yet, or pause would return at once and the two writes
    // would not overlap.
    ASSERT_FALSE(c.later_seen()) << c.name;
    // Set on the thread that runs the queued write and read on the test's own, hence atomic.
    std::atomic<bool> started{false};
    const auto pause = [&] {
      started = true;
      EXPECT_TRUE(dori::testsupport::eventually(c.later_seen)) << c.name;
    };
    locker::write_worn(dir, nullptr, [&c, &pause] {
      c.older(pause);
      return true;
    });
    // The later change is made only once the older write is running. Without this wait the older
    // write might not have begun, and the case of one already under way would go untested.
    ASSERT_TRUE(dori::testsupport::eventually([&] { return started.load(); })) << c.name;
    c.later();
    ASSERT_TRUE(w.settle()) << c.name;
    // Flushing finishes the writes still queued, and the settle after it lets the shell handle
    // what they report back, before the files are compared.
    locker::worn_writes().flush();
    ASSERT_TRUE(w.settle()) << c.name;
    EXPECT_TRUE(c.both_kept()) << c.name;
  }
}

TEST(LockerWings, TheGridAndTheBarFollowThePick) {
  SectionsWorld w;
  w.open(2);
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"None", "Angel Wings", "Neon Wings"}))
      << "owned pairs only, after \"None\"";
  ASSERT_EQ(w.cells().size(), 3u);
  EXPECT_TRUE(w.worn(w.cells().front())) << "nothing worn";
  // The card and the grid answer different questions. The grid marks what is worn, here "None",
  // while the card and the bar need a pair to act on and fall back to the first owned one.
  EXPECT_TRUE(w.shows("How you wear them")) << "nothing picked: the first owned pair";
  EXPECT_EQ(w.bar(), (Bar{"Angel Wings", false}));

  // An empty string is a pick of "None", unlike an unset chosen_wings, which means no pick at all.
  // Only the unset one falls back to a pair, so here the card and the bar both go.
  run_action(w.ui(), locker::wings_choice(w.page(), ""));
  EXPECT_TRUE(w.worn(w.cells().front()));
  EXPECT_FALSE(w.shows("How you wear them")) << "\"None\" picked while nothing is worn";
  EXPECT_EQ(w.bar(), std::nullopt);
  // The take-off is written on a worker: a later write from outside lands after it.
  ASSERT_TRUE(w.settle());

  // Worn outside the page: it shows once a build's read of it lands.
  ASSERT_TRUE(data::wings::set_equipped(w.shell.app->env(), "neon"));
  // The first rebuild asks for the file to be read, and settling lets that read land. The pick is
  // still "None" here, yet the neon cell is marked, because the mark follows the file and not the
  // pick.
  w.rebuild();
  ASSERT_TRUE(w.shell.settle_motion());
  EXPECT_TRUE(w.worn(w.cells().at(2)));
  // With the pick cleared, the current pair is the worn one before it is the first owned one: the
  // bar now names Neon Wings, where earlier it named Angel Wings.
  locker::state()->chosen_wings.reset();
  w.rebuild();
  EXPECT_TRUE(w.worn(w.cells().at(2)));
  EXPECT_EQ(w.bar(), (Bar{"Neon Wings", true}));
}

TEST(LockerWings, AColdCatalogueIsReadOffTheUiThreadThenTheOwnedPairsShow) {
  SectionsWorld w;
  // The kind is set in the state and the page opened with navigate(), not with open(), so that the
  // whole first build runs while this thread is marked as the UI thread.
  locker::state()->selected_kind = 2;
  {
    // The guards fail the test on any file read made here.
    const auto on_ui = dori::thread::mark_ui_thread();
    w.shell.app->navigate(w.ui(), "locker");
    w.ui().layout();
  }
  // Only "None" can be shown at this point, as the owned pairs need the catalogue for their names.
  // Settling then lets the load land, and the page fills in without the test asking for a rebuild.
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"None"})) << "the empty section until the load lands";
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"None", "Angel Wings", "Neon Wings"}));
  EXPECT_TRUE(w.shows("How you wear them"));
}

TEST(LockerWings, WithNothingOwnedTheEmptyStatesShow) {
  SectionsWorld w;
  // Emptied after the constructor filled it and before the page opens, so the first build already
  // sees a player who owns nothing.
  w.backend->ids.clear();
  const struct {
    std::uint8_t kind;
    std::vector<std::string> texts;
  } cases[] = {
      {2, {"Wings", "0", "Get more", "No wings yet", "Every pair is animated and everyone with Dori sees them.",
           "Browse wings"}},
      {3, {"Auras", "0", "Get more", "No auras yet", "Animated effects around you - your colour, size and speed.",
           "Browse auras"}},
  };
  for (const auto& c : cases) {
    w.open(c.kind);
    EXPECT_EQ(w.texts(w.section()), c.texts);
    EXPECT_TRUE(w.cells().empty()) << "not even \"None\"";
    EXPECT_EQ(w.bar(), std::nullopt);
  }
}

TEST(LockerWings, ASliderSavesOnReleaseAndResetRemovesTheLook) {
  SectionsWorld w;
  w.open(2);
  const NodeId size = w.ui().lookup_all(w.section(), ".slider").front();
  const NodeId value = w.ui().lookup_all(w.section(), ".t-mono").front();
  const dori_ui::ui::Bounds at = w.ui().bounds_in_window(size);
  // The slider's second child is its thumb. The drag starts at the thumb's middle, so it takes
  // hold of the thumb itself and not of the track.
  const dori_ui::ui::Bounds thumb = w.ui().bounds_in_window(w.ui().node(size)->children.at(1));
  const auto pointer = w.pointer();
  pointer.press(thumb.x + thumb.width / 2, thumb.y + thumb.height / 2);
  for (int step = 1; step <= 4; ++step) {
    pointer.move(at.x + at.width * step / 5.0, thumb.y + thumb.height / 2);
    EXPECT_EQ(w.ui().text(value), locker::value_text(w.ui().slider_value(size), locker::ValueText::Percent));
    EXPECT_FALSE(w.file("cosmetics-wings.json").contains("perWing")) << "no write while dragging";
  }
  // The last move ends at four fifths of the track. With the scale running from 0.4 to 2.0 that is
  // 0.4 + 1.6 * 0.8 = 1.68; the tolerance allows for the track being a little shorter than the
  // slider.
  EXPECT_NEAR(w.ui().slider_value(size), 0.4 + 1.6 * 0.8, 0.1) << "the thumb followed the pointer";
  pointer.release();
  // Gives 0.0 when the file, its perWing part or the pair's entry is missing. The slider's lowest
  // value is 0.4, so 0.0 can't be mistaken for a saved scale.
  const auto saved_scale = [&] {
    const Json saved = w.file("cosmetics-wings.json");
    return saved.contains("perWing") && saved["perWing"].contains("angel") ? saved["perWing"]["angel"].value("scale", 0.0)
                                                                            : 0.0;
  };
  ASSERT_TRUE(w.settle()) << "the write lands";
  EXPECT_NEAR(saved_scale(), w.ui().slider_value(size), 1e-5);

  // The Right key moves the focused slider; its release saves again.
  w.ui().focus(size);
  // The keyboard follows the same rule as the pointer: pressing moves the value, and letting go
  // saves it. The file must still hold the dragged value between the two.
  const double before = w.ui().slider_value(size);
  key_taken(w.ui(), dori_ui::event::key::kRight);
  EXPECT_GT(w.ui().slider_value(size), before);
  EXPECT_NEAR(saved_scale(), before, 1e-5) << "not before the key is let go";
  key_taken(w.ui(), dori_ui::event::key::kRight, {}, dori_ui::event::EventType::KeyReleased);
  ASSERT_TRUE(w.settle());
  EXPECT_NEAR(saved_scale(), w.ui().slider_value(size), 1e-5);

  // The body's id is kept so that the reset can be seen to replace it. A node id that differs
  // afterwards means the page's content was built anew.
  const NodeId body = w.ui().children(w.page()).front();
  w.pointer().click(*w.shell.find_text(w.section(), "Reset"));
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(saved_scale(), 0.0) << "the look is gone";
  EXPECT_NE(w.ui().children(w.page()).front(), body) << "a reset rebuilds";
  EXPECT_EQ(w.texts_of(".t-mono").front(), "100%") << "the defaults";
}

TEST(LockerWings, AMovedSliderReachesTheLiveViewerAndTheAuraItsHolder) {
  SectionsWorld w;
  w.open(2);
  // The viewer is put into the state by hand, since no stage hands one over in this test. Moving a
  // slider looks there for it and writes the new look into its record.
  auto live = std::make_shared<locker::LiveWings>();
  live->viewer = std::make_shared<dori_ui::wings3d::WingsCell>();
  locker::state()->live_wings = live;
  const NodeId spread = w.ui().lookup_all(w.section(), ".slider").at(3);
  w.ui().set_slider_value(spread, 40);
  EXPECT_FLOAT_EQ(live->viewer->borrow()->look.spread, 40);
  {
    // While this borrow is held, the move to 20 can't write to the record and is dropped, not kept
    // for later. That is why the spread is still 40 once the borrow has ended.
    const auto held = live->viewer->borrow();
    w.ui().set_slider_value(spread, 20);  // the record is in use: skipped
  }
  EXPECT_FLOAT_EQ(live->viewer->borrow()->look.spread, 40);
  EXPECT_FALSE(w.file("cosmetics-wings.json").contains("perWing")) << "a move alone writes nothing";
  locker::state()->live_wings.reset();

  auto aura = std::make_shared<locker::LiveAura>();
  // With no live aura in the state this push has nowhere to go and must simply do nothing. The
  // same push is made again once a holder is there, and then it must arrive.
  locker::push_aura_look({1.5f, 2.0f, 0.5f, 3});
  locker::state()->live_aura = aura;
  locker::push_aura_look({1.5f, 2.0f, 0.5f, 3});
  EXPECT_EQ(*aura, (data::auras::AuraLook{1.5f, 2.0f, 0.5f, 3}));
  locker::state()->live_aura.reset();
}

TEST(LockerAuras, TheOwnedAurasWithTheLookCard) {
  SectionsWorld w;
  w.open(3);
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"None", "Ember Spiral"}));
  EXPECT_EQ(w.ui().lookup_all(w.section(), ".card").size(), 1u);
  EXPECT_EQ(w.bar(), (Bar{"Ember Spiral", false}));
}

// ---- Emotes --------------------------------------------------------------------

void write_wheel(SectionsWorld& w, const std::vector<std::optional<std::string>>& slots) {
  // An empty slot is written as null to keep the later ones in place. The list may be shorter than
  // the wheel: the emote test writes six entries and the page still shows eight slots.
  Json list = Json::array();
  for (const auto& slot : slots) list.push_back(slot ? Json(*slot) : Json(nullptr));
  write_file(w.config("cosmetics-emotes.json"), Json{{"slots", list}}.dump());
}

std::vector<std::string> slot_buttons(SectionsWorld& w) {
  std::vector<std::string> out;
  for (const NodeId b : w.ui().lookup_all(w.section(), ".button-sm")) {
    // The small-button class is shared with other buttons in the section, so the slots are told
    // apart by their ghost or primary style, and "Get more" is left out by its text. The primary
    // one is the selected slot and gets " *".
    if (!w.ui().has_class(b, "ghost-button") && !w.ui().has_class(b, "primary-button")) continue;
    if (const std::string t = w.ui().text(b); t != "Get more") out.push_back(t + (w.ui().has_class(b, "primary-button") ? " *" : ""));
  }
  return out;
}

TEST(LockerEmotes, TheWheelsSlotsTheirButtonsAndTheCells) {
  SectionsWorld w;
  w.open(5);
  EXPECT_EQ(slot_buttons(w), (std::vector<std::string>{"1  Empty *", "2  Empty", "3  Empty", "4  Empty", "5  Empty",
                                                       "6  Empty", "7  Empty", "8  Empty"}));
  EXPECT_TRUE(w.shows("Your emote wheel (hold B in game) - pick a slot, then an emote."));
  EXPECT_EQ(w.bar(), std::nullopt) << "an empty slot has no bar";

  // Written outside the page: shown once the build's read lands.
  write_wheel(w, {std::nullopt, std::nullopt, "wave", std::nullopt, std::nullopt, "wave"});
  // Slots count from 0 in the code and from 1 on the page, so index 2 is the button "3  Wave". The
  // action also rebuilds the page, and that build asks for the file written just above.
  run_action(w.ui(), locker::wheel_slot(w.page(), 2, "wave"));
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(slot_buttons(w), (std::vector<std::string>{"1  Empty", "2  Empty", "3  Wave *", "4  Empty", "5  Empty",
                                                       "6  Wave", "7  Empty", "8  Empty"}));
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"3 \u00B7 Wave", "Dance"})) << "the first slot holding it";
  EXPECT_TRUE(w.worn(w.cells().front()));
  EXPECT_FALSE(w.worn(w.cells().back()));
  EXPECT_EQ(w.bar(), (Bar{"Slot 3: Wave", true}));

  // The clicked emote goes on the selected slot, the third. Wave was on slots 3 and 6, so its cell
  // now names 6, the first slot that still holds it. The labels are checked before the write has
  // landed and again after it.
  w.pointer().click(w.cells().back());
  EXPECT_TRUE(w.shell.find_text(w.ui().windows()[w.shell.handles.window].root,
                                "Dance is on slot 3 - in your next game"));
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"6 \u00B7 Wave", "3 \u00B7 Dance"}));
  // The file is written on a worker.
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.file("cosmetics-emotes.json")["slots"][2], "dance");
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"6 \u00B7 Wave", "3 \u00B7 Dance"})) << "once read back";
}

TEST(LockerEmotes, WithNoEmoteOnlyTheEmptyStateShows) {
  SectionsWorld w;
  w.backend->ids.clear();
  w.open(5);
  EXPECT_EQ(w.texts(w.section()),
            (std::vector<std::string>{"Emotes", "0", "Get more", "No emotes yet",
                                      "Wave, dance, flex and celebrate - each emote with its own particles and sounds.",
                                      "Browse emotes"}));
}

// ---- Kill effects ------------------------------------------------------------------

std::string swatch(const char* hex, bool chosen) {
  // The whole inline style is compared, so the order and spacing must match the page's text
  // exactly. The border is there on an unchosen swatch too, only transparent, so choosing one
  // doesn't change its size.
  return std::string("-fx-background-color: #") + hex +
         "; -fx-background-radius: 6; -fx-border-radius: 6; -fx-border-width: 2; -fx-cursor: hand; -fx-border-color: " +
         (chosen ? "white" : "transparent") + ";";
}

std::vector<NodeId> swatch_nodes(SectionsWorld& w) {
  // The row is found through its title: up to the block around it, then that block's second child.
  // Without the title the list is empty, which the tests use to tell that the colour row isn't
  // shown.
  const std::optional<NodeId> title = w.shell.find_text(w.section(), "Colour (Color Burst, Confetti Rain)");
  if (!title) return {};
  const NodeId block = *w.ui().node(*title)->parent;
  return w.ui().children(w.ui().children(block).at(1));
}

TEST(LockerKillEffects, FreeEffectsFirstThenTheOwnedOnes) {
  SectionsWorld w;
  w.backend->ids.clear();
  w.open(6);
  EXPECT_EQ(w.cell_names(),
            (std::vector<std::string>{"None", "Lightning Strike", "Color Burst", "Soul Implosion", "Totem Shatter",
                                      "Firework Salute", "Void Pull", "Electric Surge", "Confetti Rain"}));
  const std::vector<std::string> all = w.texts(w.section());
  // The eight free effects are there though the player owns nothing. The section's count leaves
  // "None" out, so it reads 8 beside nine cells, and 9 once Shatter is owned.
  EXPECT_EQ(std::count(all.begin(), all.end(), "FREE"), 8);
  EXPECT_EQ(all.at(1), "8");
  EXPECT_TRUE(w.shows("When it plays (only your kills, any player...) is the Kill Effects module's setting in game."));

  w.backend->ids = kOwned;
  w.rebuild();
  EXPECT_EQ(w.cell_names().back(), "Shatter");
  EXPECT_EQ(w.texts(w.section()).at(1), "9");
}

TEST(LockerKillEffects, TheSettingsCardByTheCurrentEffect) {
  SectionsWorld w;
  // White with a top byte other than full: only the low 24 bits count.
  write_file(w.config("cosmetics-killfx.json"), R"({"freeColor": 2146760447})");  // 0x7FF4F6FF
  w.open(6);
  // The swatches belong to the two free effects that take a colour, and the sound button to
  // Shatter, the owned one. The empty id is "None"; the card still shows for it, with neither of
  // the two.
  const struct {
    const char* id;
    bool swatches, play;
  } cases[] = {{"free_confetti", true, false}, {"free_burst", true, false}, {"free_soul", false, false},
               {"shatter", false, true}, {"", false, false}};
  for (const auto& c : cases) {
    run_action(w.ui(), locker::kill_fx_choice(w.page(), c.id));
    EXPECT_EQ(!swatch_nodes(w).empty(), c.swatches) << c.id;
    EXPECT_EQ(w.shows("Play with sound"), c.play) << c.id;
    EXPECT_TRUE(w.shows("Settings")) << c.id;
  }
  run_action(w.ui(), locker::kill_fx_choice(w.page(), "free_confetti"));
  const char* hex[] = {"ff4d4d", "ff8a1f", "ffd84d", "5cff7a", "3ff0ff", "4d7cff", "a65cff", "ff4fd8", "f4f6ff"};
  const std::vector<NodeId> row = swatch_nodes(w);
  ASSERT_EQ(row.size(), 9u);
  // The stored number is 0x7FF4F6FF, and its low 24 bits are F4F6FF, the last colour of the row.
  // So the white border must be on index 8 despite the odd top byte.
  for (std::size_t i = 0; i < row.size(); ++i) EXPECT_EQ(w.style(row[i]), swatch(hex[i], i == 8)) << i;
  EXPECT_EQ(*w.ui().node(row[0])->tooltip->text, "Red");
  EXPECT_EQ(w.bar(), (Bar{"Confetti Rain", false}));
}

TEST(LockerKillEffects, ASwatchClickMovesTheBorderWithoutARebuild) {
  SectionsWorld w;
  locker::state()->chosen_kill_effect = "free_burst";
  w.open(6);
  const NodeId body = w.ui().children(w.page()).front();
  const std::vector<NodeId> row = swatch_nodes(w);
  ASSERT_EQ(row.size(), 9u);
  dori_ui::event::InputEvent click;
  click.type = dori_ui::event::EventType::Clicked;
  click.button = dori_ui::event::MouseButton::Primary;
  // A copy of the list, so the loop doesn't walk the node's own handlers while a callback may be
  // changing them. They are called directly, which spares the test from scrolling the swatch into
  // view.
  const auto handlers = w.ui().node(row[4])->input_handlers;
  for (const auto& handler : handlers) (*handler.callback)(w.ui(), click);
  EXPECT_EQ(w.ui().children(w.page()).front(), body);
  for (std::size_t i = 0; i < row.size(); ++i) {
    EXPECT_EQ(w.style(row[i]).ends_with("white;"), i == 4) << i;
  }
  // The file is written on a worker.
  ASSERT_TRUE(w.shell.world.settle());
  // The mask removes the top byte, leaving 0x3FF0FF to compare with the swatch at index 4. The
  // body is then checked once more, as the finished write could also have caused a rebuild.
  EXPECT_EQ(data::kill_fx::free_color(w.data_dir()) & 0xFFFFFF, 0x3FF0FF);
  EXPECT_EQ(w.ui().children(w.page()).front(), body) << "nor once it is written";
}

// ---- Headwear and bodywear ---------------------------------------------------------

std::vector<std::string> slot_chips(SectionsWorld& w) {
  std::vector<std::string> out;
  for (const NodeId chip : w.ui().lookup_all(w.section(), ".wear-slot-chip")) {
    out.push_back(w.ui().text(chip) + (w.ui().has_class(chip, "wear-slot-chip-active") ? " *" : ""));
  }
  return out;
}

// The label must be on the page: the result of the search is used without a check. A click
// rebuilds the grid, so cells have to be looked up again afterwards.
void choose_chip(SectionsWorld& w, const std::string& label) { w.pointer().click(*w.shell.find_text(w.section(), label)); }

TEST(LockerWear, SlotChipsChooseWhatTheGridLists) {
  SectionsWorld w;
  // Headwear and bodywear share this one stored slot, so it can hold a slot of the other kind. The
  // page then falls back to its first chip, Hats here and Neck further down.
  locker::state()->wear_slot_shown = "neck";
  w.open(locker::kHeadwear);
  EXPECT_EQ(slot_chips(w), (std::vector<std::string>{"Hats *", "Ears", "Glasses", "Masks", "Headbands"}))
      << "a body slot stored opens Hats";
  EXPECT_EQ(w.texts(w.section()).at(1), "2") << "the owned headwear: crown and visor, not the cap";
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"None", "Crown"}));

  locker::state()->chosen_wear_item = "crown";
  locker::state()->wear_slot_shown = "face";
  w.open(locker::kBodywear);
  EXPECT_EQ(slot_chips(w), (std::vector<std::string>{"Neck *", "Hands", "Hand FX", "Shoes", "Foot FX", "Back"}));
  EXPECT_EQ(locker::state()->chosen_wear_item, std::nullopt) << "a head slot stored drops the tried item";
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"None", "Gold Chain"}));

  // Hands and Hand FX both draw on the catalogue's wrist slot: the watch goes to the first and the
  // flame gloves to the second. The owned "Odd Gloves" must be in neither list, so the exact
  // comparison of the cells matters here.
  const struct {
    const char* chip;
    std::vector<std::string> cells;
    const char* empty;  // "": the grid has items
  } cases[] = {
      {"Hands", {"None", "Watch"}, ""},
      {"Hand FX", {"None", "Flame Gloves"}, ""},
      {"Shoes", {"None"}, "Nothing for this slot yet - the Store's Bodywear tab has chains, watches, shoes and backpacks."},
      {"Foot FX", {"None"}, "No effects yet - the Store's Bodywear tab has them under Hand FX and Foot FX."},
  };
  for (const auto& c : cases) {
    choose_chip(w, c.chip);
    EXPECT_EQ(w.cell_names(), c.cells) << c.chip;
    if (*c.empty) {
      EXPECT_TRUE(w.shows(c.empty)) << c.chip;
    }
  }
  w.backend->ids.clear();
  choose_chip(w, "Hand FX");
  EXPECT_TRUE(w.shows("No effects yet - the Store's Bodywear tab has them under Hand FX and Foot FX."));
  w.open(locker::kHeadwear);
  EXPECT_TRUE(w.shows("Nothing for this slot yet - the Store's Headwear tab has hats, ears, glasses, masks and headbands."));
}

TEST(LockerWear, TheCurrentItemsCardPriceOrBar) {
  SectionsWorld w;
  w.open(locker::kHeadwear);
  run_action(w.ui(), locker::wear_choice(w.page(), "head", "crown"));
  EXPECT_EQ(w.ui().lookup_all(w.section(), ".card").size(), 1u) << "a recolourable item";
  EXPECT_EQ(w.bar(), (Bar{"Crown", false}));
  // Picking an item tries it on at once, under its slot and without the wear_ prefix. Nothing has
  // been worn yet, which is why the bar just above still says false.
  EXPECT_EQ(data::wear::try_on(), (data::wear::TryOn{{"head", "crown"}}));

  // The owner sees every item; one not owned shows its price and no bar.
  w.backend->owner = true;
  run_action(w.ui(), locker::wear_choice(w.page(), "head", "cap"));
  // The Cap comes before the Crown because the grid keeps the catalogue's order, whether an item
  // is owned or not.
  EXPECT_EQ(w.cell_names(), (std::vector<std::string>{"None", "Cap", "Crown"}));
  EXPECT_TRUE(w.shows("Cap isn't yours yet - 1,500 Dori Coins in the Store (or the owner panel's Give)."));
  EXPECT_TRUE(w.ui().lookup_all(w.section(), ".card").empty());
  EXPECT_EQ(w.bar(), std::nullopt);
  w.backend->owner = false;

  // Worn but not listed (not owned): the bar with its id, nothing else.
  data::wear::WearSettings worn;
  // Saved straight to the file, so the cap is worn although the player doesn't own it and the grid
  // doesn't list it. With the pick cleared, the worn item becomes the current one, and its bar
  // shows the id "cap" since no listed item gives it a name.
  worn.slots = {{"head", "cap"}};
  ASSERT_TRUE(data::wear::save_settings(w.data_dir(), worn));
  locker::state()->chosen_wear_item.reset();
  w.rebuild();
  ASSERT_TRUE(w.settle()) << "the read the build asks for";
  EXPECT_EQ(w.bar(), (Bar{"cap", true}));
  EXPECT_FALSE(w.shows("Cap isn't yours yet - 1,500 Dori Coins in the Store (or the owner panel's Give)."));
}

TEST(LockerWear, ALongGridFillsInSlicesInItsOrderKeepingThePick) {
  // Not scripted, so the frames are run one by one through pulse_until. With everything done at
  // once, the half-filled grid this test looks for could not be seen.
  SectionsWorld w(true, false);
  Json items = Json::array();
  std::vector<std::string> names{"None"};
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Hat %03d", i);
    items.push_back({{"id", "wear_hat" + std::to_string(i)}, {"type", "wear"}, {"slot", "head"}, {"name", name}});
    names.emplace_back(name);
    w.backend->ids.push_back("wear_hat" + std::to_string(i));
  }
  // Replaces the constructor's catalogue before the page opens. The ids in kOwned stay in the
  // backend but match nothing in this file, so the expected list is "None" and the 300 hats.
  write_file(w.data_dir() / "cache" / "cosmetics" / "launcher-catalog.json", Json{{"items", items}}.dump());
  locker::state()->wear_slot_shown = "head";
  locker::state()->chosen_wear_item = "hat7";
  w.open(locker::kHeadwear);
  const auto all_built = [&] { return w.cell_count() == names.size(); };
  // The second build comes while the first grid is still being filled. Slices left over from the
  // first must not add cells to the new grid, or the count and the order checked below would be
  // wrong.
  for (int build = 0; build < 2; ++build) {
    w.rebuild();
    EXPECT_LT(w.cell_count(), names.size()) << "the build's own task made every cell";
    // The second round: the first's slices were dropped with its grid.
  }
  ASSERT_TRUE(w.shell.world.pulse_until(all_built));
  EXPECT_EQ(w.cell_names(), names);
  EXPECT_EQ(w.bar(), (Bar{"Hat 007", false}));
  // bar() rebuilt the page to ask for its menu, so the grid is partly filled again at this point
  // and has to be waited for once more.
  EXPECT_TRUE(w.shell.world.pulse_until(all_built)) << "the menu's rebuild fills its grid too";
}

// The long grids of the wings, the emotes and the shields fill in as the
// headwear's does: the first build makes the cells its frame shows, later
// frames the rest in the catalogue's order; the pick keeps its bar.
TEST(LockerGrids, LongGridsFillInSlicesInTheirOrderKeepingThePick) {
  // One row per kind, with the state field that holds its pick given as a pointer to member so the
  // loop can set it for each. Emotes differ twice: their grid has no "None" cell, and the selected
  // wheel slot is empty, so there is no bar although an emote is picked.
  const struct {
    std::uint8_t kind;
    const char* type;
    const char* prefix;
    std::optional<std::string> locker::LockerState::* chosen;
    bool none_cell;
    std::optional<Bar> bar;
  } cases[] = {
      {2, "wings", "wings_", &locker::LockerState::chosen_wings, true, Bar{"Item 007", false}},
      {5, "emote", "emote_", &locker::LockerState::chosen_emote, false, std::nullopt},
      {locker::kShield, "shield", "shield_", &locker::LockerState::chosen_shield, true, Bar{"Item 007", false}},
  };
  for (const auto& c : cases) {
    // A new world for each kind clears the picks and files of the one before. The catalogue and
    // the owned ids then hold 80 items of this kind, giving 81 cells where there is a "None" and
    // 80 for the emotes.
    SectionsWorld w(true, false);
    Json items = Json::array();
    std::vector<std::string> names;
    if (c.none_cell) names.emplace_back("None");
    for (int i = 0; i < 80; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Item %03d", i);
      const std::string id = "i" + std::to_string(i);
      items.push_back({{"id", c.prefix + id}, {"type", c.type}, {"name", name}, {"price", 500}});
      names.emplace_back(name);
      w.backend->ids.push_back(c.prefix + id);
    }
    write_file(w.data_dir() / "cache" / "cosmetics" / "launcher-catalog.json", Json{{"items", items}}.dump());
    (*locker::state()).*c.chosen = "i7";
    w.open(c.kind);
    const auto all_built = [&] { return w.cell_count() == names.size(); };
    for (int build = 0; build < 2; ++build) {
      w.rebuild();
      EXPECT_LT(w.cell_count(), names.size()) << c.type << ": the build's own task made every cell";
      // The second round: the first's slices were dropped with its grid.
    }
    ASSERT_TRUE(w.shell.world.pulse_until(all_built)) << c.type;
    EXPECT_EQ(w.cell_names(), names) << c.type;
    EXPECT_EQ(w.bar(), c.bar) << c.type;
  }
}

TEST(LockerWear, ARebuildThatChangesNothingSendsNoWearNotice) {
  SectionsWorld w;
  // Static because the subscription is not taken back and so outlives the test's body; a local
  // counter would be gone when a later notice arrives. The second static makes the subscription
  // happen once, even if the test is run repeatedly in one process.
  static std::size_t notices = 0;
  static const bool subscribed = [] {
    data::wear::changed().subscribe([] { ++notices; });
    return true;
  }();
  (void)subscribed;
  w.open(locker::kBodywear);
  // The notices of opening the page don't matter, so the count starts here. Three rebuilds must
  // leave it as it is, and a new pick must raise it by exactly one.
  const std::size_t opened = notices;
  for (int i = 0; i < 3; ++i) w.rebuild();
  EXPECT_EQ(notices, opened) << "the try-on is already in place";
  run_action(w.ui(), locker::wear_choice(w.page(), "neck", "chain"));
  EXPECT_EQ(notices, opened + 1) << "a new try-on";
  w.rebuild();
  EXPECT_EQ(notices, opened + 1);
}

// ---- Name style ----------------------------------------------------------------------

// The left column's name preview panel, in the stage's place.
NodeId name_panel(SectionsWorld& w) {
  // Goes down by position: the page's body, its left column, then that column's second child. at()
  // throws if the column has no such child, so a change in the layout fails here and not in a
  // later check.
  const std::vector<NodeId> column = w.ui().children(w.ui().children(w.ui().children(w.page()).front()).front());
  return column.at(1);
}

TEST(LockerNameStyle, ThePreviewPanelAndTheEditorsStatusLine) {
  SectionsWorld w;
  w.open(locker::kNameStyle);
  ASSERT_TRUE(w.settle());
  const std::vector<std::string> texts = w.texts(name_panel(w));
  // The name itself is drawn as a picture and has no text node. That leaves gaps in this list: "<"
  // is followed directly by "> gg, that was close", with the name's canvas between them on screen.
  EXPECT_EQ(texts, (std::vector<std::string>{"LIVE PREVIEW", "ABOVE YOUR HEAD", "<", "> gg, that was close",
                                             "<Steve> clean", "<Alex> nice name, ", " joined the game", "CHAT",
                                             "\u2582\u2584\u2586\u2588", "TAB LIST",
                                             "Off. Switch it on at the top of the editor."}));
  EXPECT_TRUE(w.shows("Name Style"));
  EXPECT_TRUE(w.ui().lookup_all(w.section(), ".locker-cell").empty()) << "no grid";

  // The node is kept from before the click, so that live() can tell a text changed in place from
  // one replaced by a rebuild.
  const NodeId status = *w.shell.find_text(name_panel(w), "Off. Switch it on at the top of the editor.");
  w.pointer().click(*w.shell.find_text(w.section(), "Off"));
  EXPECT_TRUE(w.ui().live(status)) << "changed in place";
  EXPECT_TRUE(w.ui().text(status).starts_with("On. Every Dori player")) << w.ui().text(status);
  EXPECT_TRUE(w.shell.find_text(w.section(), "On")) << "the switch shows it";
}

// The pixels of every name drawn in the panel, and of the same names drawn
// as `name` would be.
std::pair<std::vector<std::vector<std::uint32_t>>, std::vector<std::vector<std::uint32_t>>> drawn_names(
    SectionsWorld& w, const std::string& name) {
  std::vector<std::vector<std::uint32_t>> shown, expected;
  for (const NodeId canvas : w.ui().lookup_all(name_panel(w), ".canvas")) {
    const auto* c = w.ui().node(canvas)->kind.get<dori_ui::node::CanvasData>();
    if (!c || !c->image) continue;
    shown.push_back(c->image->to_argb());
    // The font size follows from the canvas height: the tall preview above the head uses 34, the
    // chat and tab list names 15. A wrong size would make the pictures differ even for the right
    // name.
    const double font = c->height > 30 ? 34 : 15;
    // Draws the expected name with the same style and width as the canvas in the panel, on a
    // canvas of its own that is destroyed once its pixels are copied. The two lists therefore
    // match entry by entry.
    const NodeId same = screens::locker::name_preview::create(w.ui(), name, locker::current_style_source(), false,
                                                              font, c->width);
    expected.push_back(w.ui().node(same)->kind.get<dori_ui::node::CanvasData>()->image->to_argb());
    w.ui().destroy(same);
  }
  return {shown, expected};
}

// The characters the editor shows beyond the interface's fonts (its icons,
// dots and signal bars) have their system fonts asked with the style's read,
// off the UI thread: opening the kind asks the system for none of them.
TEST(LockerNameStyle, ItsCharactersFontsAreAskedOffTheUiThread) {
  SectionsWorld w;
  w.open(locker::kSkin);
  // The style's read is let finish while another kind is open, since that is when the fonts are
  // asked for. The counter is taken after it, so whatever is added later comes from opening the
  // kind or painting it.
  ASSERT_TRUE(w.shell.world.pulse_until([] { return editor::loaded(); }));
  const std::size_t before = dori_canvas::font::character_matches();
  locker::select_kind(w.ui(), w.page(), locker::kNameStyle);
  ASSERT_TRUE(w.settle());
  const auto surface = dori_canvas::gfx::Surface::make(1240, 790);
  // A full repaint makes the window draw all its visible text, so a character whose font had not
  // been looked up would be asked for here and raise the count.
  w.ui().windows()[w.shell.handles.window].full_repaint = true;
  w.ui().repaint_window(w.shell.handles.window, surface->canvas());
  EXPECT_EQ(dori_canvas::font::character_matches(), before);
}

// That read, with its few dozen font matches, starts once the frame that
// opens the Locker is on screen: that frame (the page built, the one it
// leaves painted) keeps the cores to itself. A build with the style read
// starts no more work at once than a build without.
TEST(LockerNameStyle, ItsReadStartsOnceTheFrameThatOpensThePageIsPainted) {
  SectionsWorld w;
  w.open(locker::kSkin);
  ASSERT_TRUE(w.shell.world.pulse_until([] { return editor::loaded(); }));
  // Counts the jobs started by one opening as the difference between completion ids. The page is
  // left and settled first, so that jobs from earlier don't fall into the count, and no frame is
  // run between navigate() and the second reading.
  const auto jobs_of_an_opening = [&w] {
    w.shell.app->navigate(w.ui(), "home");
    EXPECT_TRUE(w.shell.settle_motion());
    const std::uint64_t before = widgets::completions::last_id();
    w.shell.app->navigate(w.ui(), "locker");
    return widgets::completions::last_id() - before;
  };
  const std::uint64_t read_kept = jobs_of_an_opening();
  ASSERT_TRUE(w.shell.settle_motion());
  editor::forget_remembered_style();
  // The same opening, now with the style forgotten and so in need of a read. An equal count means
  // the read was not started along with the page's build, and the waiting check at the end shows
  // that it does follow.
  const std::uint64_t read_asked = jobs_of_an_opening();
  EXPECT_FALSE(editor::loaded());
  EXPECT_EQ(read_asked, read_kept);
  ASSERT_TRUE(w.shell.world.pulse_until([] { return editor::loaded(); })) << "read after the first frame";
}

TEST(LockerNameStyle, SignedOutEveryPreviewSaysSteve) {
  SectionsWorld w(false);
  w.open(locker::kNameStyle);
  // A style that does not move, so that pictures drawn apart in time agree.
  editor::NameStyle still = editor::current();
  // An effect that moves would depend on the time of drawing, and the expected pictures are drawn
  // later than the panel's.
  still.effect = editor::Effect::Solid;
  editor::apply(w.ui(), still);
  w.rebuild();
  const auto [shown, steve] = drawn_names(w, "Steve");
  EXPECT_EQ(shown.size(), 5u) << "above the head, three chat lines, the tab list";
  EXPECT_EQ(shown, steve);
  // The counter-check: with another name the pictures must differ. Without it, the match with
  // Steve would also pass if the names were drawn blank.
  EXPECT_NE(shown, drawn_names(w, "Alex").second);
}

// ---- Pictures --------------------------------------------------------------------------

TEST(LockerSectionPictures, WingsKillEffectsBodywearAndNameStyleAtScaleOne) {
  // Each pick is a lambda without captures, so it fits a plain function pointer. It works on the
  // shared state and has to run after the world's constructor, which resets that state, and before
  // the page opens.
  const struct {
    std::uint8_t kind;
    const char* name;
    void (*pick)();
  } cases[] = {
      {2, "locker_wings_card", [] { locker::state()->chosen_wings = "neon"; }},
      {6, "locker_kill_fx_swatches", [] { locker::state()->chosen_kill_effect = "free_confetti"; }},
      {locker::kBodywear, "locker_bodywear_chips", [] { locker::state()->chosen_wear_item = "chain"; }},
      {locker::kNameStyle, "locker_name_style", [] {}},
  };
  for (const auto& c : cases) {
    SectionsWorld w;
    // The start's warm-up holder gone first: the window is described without it,
    // however many frames the waits below take.
    ASSERT_TRUE(w.shell.warm_up_over());
    c.pick();
    w.open(c.kind);
    if (c.kind == locker::kNameStyle) {
      // A style that does not move: the picture is the same on every run.
      editor::NameStyle still = editor::current();
      still.effect = editor::Effect::Solid;
      editor::apply(w.ui(), still);
      w.rebuild();
      ASSERT_TRUE(w.settle());
    } else {
      // Waits only for motion that comes to an end, because the stage's placeholder goes on
      // breathing and a wait for full stillness would not finish.
      ASSERT_TRUE(w.shell.world.pulse_until([&] { return !testing::any_finite_motion(w.ui()); })) << c.name;
    }
    // The swatches sit under the grid: the section scrolled to its end.
    if (c.kind == 6) w.ui().set_vvalue(w.ui().lookup_all(w.section(), ".scroll-pane").at(0), 1e9);
    // The stage's placeholder breathes until a figure comes: from its start,
    // however long the settling took.
    testing::rewind_endless(w.ui());
    // One frame after the rewind, so that the rewound motions are applied before the window is
    // described and painted.
    w.shell.world.pulse();
    w.ui().layout();
    expect_description(without_breathing(w.ui().window_info(w.shell.handles.window)), std::string(c.name) + "_1240x790");
    // The clock is fixed before painting, so the picture doesn't depend on how long the steps
    // above took. The description and the picture are stored under separate names, such as
    // locker_wings_card_1240x790 and locker_wings_card_x1.
    w.ui().set_fixed_clock(0);
    EXPECT_TRUE(dori_ui::testing::matches_golden(
        dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), std::string(c.name) + "_x1"))
        << c.name;
  }
}

}  // namespace
}  // namespace dori_launcher::testing
