// The Settings page's controls on a stand-in card in the main window's
// shell, headless: what each one writes to the launcher settings, and what
// it does when the file cannot be written.

#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/json.hpp"
#include "dori/core/log_file.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/settings/controls.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/auth/session.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/guarded_tree.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "held_look_writer.hpp"
#include "start/fake_opener.hpp"
#include "start/primary_click.hpp"
#include "widgets/stubborn_board.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori_core::settings::Settings;
using dori_ui::node::NodeId;

// Drives the settings page's functions directly on nodes built by hand, then compares what the
// user or the disk would show: the JSON file, the log, the clipboard, toasts, or a node's text and
// visibility. ControlsWorld owns the shell, a temporary log folder and the card that rows go into;
// the helpers further down build their own controls on top of it. Much of the work finishes on
// other threads, so the tests flush, settle or poll before they look. Failed saves are provoked by
// putting a folder where the file belongs.
struct ControlsWorld {
  BuiltShell shell;
  dori::testsupport::TempDir logs;
  NodeId card;

  // The card comes from the shell's ui, so `shell` has to stay declared before `card`: members are
  // built in declaration order. Saving default settings first gives stored() a file to parse
  // before any control has written one. The card is not put into the window here; WebCodeRow does
  // that for itself.
  ControlsWorld() : card(shell.ui().vbox({}, 2)) {
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    EXPECT_TRUE(Settings::save(shell.data_dir(), Settings{}));
  }
  // The body runs before the members go, so the log stops pointing into `logs` before that
  // temporary folder is destroyed.
  ~ControlsWorld() { dori_system::log::set_log_path({}); }

  fs::path file() { return shell.data_dir() / "config/launcher-settings.json"; }
  // The file once the controls' changes are written.
  dori_core::Json stored() {
    // Control changes are written later than they are made, so reading without the flush could see
    // the file as it was before the change.
    Settings::flush_changes();
    return dori_core::Json::parse(dori::testsupport::read_file(file()));
  }
  // A check box, selected or not, in a row of the card.
  NodeId toggle(bool on) {
    // No handler is attached here: the tests select the box and then call the page's function
    // themselves, as the page would after a click. Each call adds one more row to the same card.
    const NodeId box = shell.ui().check_box("");
    shell.ui().set_selected(box, on);
    screens::settings::row(shell.ui(), card, "Toggle", std::nullopt, std::nullopt, {box});
    return box;
  }
};

// The expected document is the whole file as it stood, with one key replaced. Comparing all of it
// shows both that the right key was written and that no other key moved, which catches a field
// paired with the wrong name. Trying true and then false makes at least one of the two a real
// change, whatever the default is.
TEST(SettingsToggle, WritesItsOneKey) {
  const struct {
    const char* key;
    bool Settings::*field;
  } toggles[] = {
      {"autoUpdate", &Settings::auto_update},         {"performanceMode", &Settings::performance_mode},
      {"processBoost", &Settings::process_boost},     {"macPresentLog", &Settings::mac_present_log},
      {"macPresentBoost", &Settings::mac_present_boost}, {"minimizeOnLaunch", &Settings::minimize_on_launch},
      {"crashTelemetry", &Settings::crash_telemetry}, {"aiAccess", &Settings::ai_access},
      {"aiHidden", &Settings::ai_hidden},             {"partyLaunchTogether", &Settings::party_launch_together},
  };
  ControlsWorld w;
  for (const auto& t : toggles) {
    for (const bool on : {true, false}) {
      // Taken before the toggle, and stored() flushes, so the previous round's change is already
      // part of the base.
      dori_core::Json expected = w.stored();
      expected[t.key] = on;
      const NodeId box = w.toggle(on);
      screens::settings::setting_toggle(w.shell.ui(), box, t.field);
      EXPECT_EQ(w.stored(), expected) << t.key << " " << on;
    }
  }
  // A box that is gone counts as off.
  const NodeId gone = w.toggle(true);
  w.shell.ui().destroy(gone);
  screens::settings::setting_toggle(w.shell.ui(), gone, &Settings::ai_access);
  EXPECT_FALSE(Settings::load(w.shell.data_dir()).ai_access);
}

TEST(SettingsToggle, AFailedSaveIsLogged) {
  ControlsWorld w;
  fs::remove(w.file());
  // A folder that is not empty cannot be replaced by a file, so the save has to fail. The regular
  // file is removed first because create_directories cannot make a folder through it.
  fs::create_directories(w.file() / "in-the-way");
  const NodeId box = w.toggle(false);
  screens::settings::setting_toggle(w.shell.ui(), box, &Settings::auto_update);
  // The order matters: this flush makes the save run and fail, which produces the log line, and
  // only then can flushing the log bring that line to disk.
  Settings::flush_changes();
  dori_core::flush_log();  // lines still on their way are written
  const std::string log = dori::testsupport::read_or_empty(w.logs.path() / "launcher.log");
  EXPECT_NE(log.find("INFO"), std::string::npos) << log;
  EXPECT_NE(log.find("Couldn't save the launcher settings: "), std::string::npos) << log;
  // The failed save has neither cleared the folder out of its way nor taken the row off the card.
  EXPECT_TRUE(fs::is_directory(w.file()));
  EXPECT_FALSE(w.shell.ui().lookup_all(w.card, ".settings-row").empty());
}

// Cards as the page builds them: a title, then rows.
NodeId stand_in_card(ControlsWorld& w, const std::string& title,
                     const std::vector<std::pair<std::string, std::string>>& rows) {
  // The title is child 0 and the rows follow from child 1, which the search test relies on when it
  // picks rows by index. Only a row named "RAM" gets a value text; the others carry an empty
  // label. Every row ends in an "Open" button, there to show that button text is not searched.
  dori_ui::ui::Ui& ui = w.shell.ui();
  const NodeId card = ui.vbox({ui.label(dori_ui::node::kLabel, "Label", {"settings-card-title"}, title)}, 2);
  ui.add_class(card, "settings-card");
  for (const auto& [name, hint] : rows) {
    const NodeId value = ui.label(dori_ui::node::kLabel, "Label", {"settings-value"}, name == "RAM" ? "4.0 GB" : "");
    screens::settings::row(ui, card, name, hint, std::nullopt, {value, ui.button("Open")});
  }
  return card;
}

// The memory card's controls on a stand-in card, from the stored settings,
// for a PC of `pc_mb` megabytes.
std::shared_ptr<screens::settings::MemoryCard> memory_card(ControlsWorld& w, std::int64_t pc_mb) {
  // The selections are made before memory_controls takes the card, so filling in the stored values
  // does not count as a change by the user. The mode list has Automatic at 0 and Fixed at 1. The
  // collector's index is the enum's number, so that list has to keep the order of
  // GarbageCollector: entry 2 is stored as Zgc.
  dori_ui::ui::Ui& ui = w.shell.ui();
  const Settings stored = Settings::load(w.shell.data_dir());
  auto card = std::make_shared<screens::settings::MemoryCard>();
  card->mode = ui.combo_box({"Automatic", "Fixed amount"});
  ui.select(card->mode, stored.memory_mode == dori_core::settings::MemoryMode::Fixed ? 1 : 0);
  card->slider = screens::settings::memory_slider(ui, stored.fixed_memory_mb, pc_mb);
  card->value = ui.label(dori_ui::node::kLabel, "Label", {"settings-value"}, "");
  card->collector = ui.combo_box({"Automatic", "G1 (balanced)", "ZGC (low pauses)"});
  ui.select(card->collector, static_cast<std::size_t>(stored.gc));
  card->shader_cache = ui.check_box("Driver shader cache");
  ui.set_selected(*card->shader_cache, stored.driver_shader_cache);
  screens::settings::row(ui, w.card, "RAM", "This PC has 4 GB", std::nullopt, {card->mode});
  card->amount_row = screens::settings::row(ui, w.card, "Amount", "Given to every profile", std::nullopt,
                                            {card->slider, card->value});
  screens::settings::row(ui, w.card, "Garbage collector", "Automatic picks the best for each launch", std::nullopt,
                         {card->collector, *card->shader_cache});
  screens::settings::memory_controls(ui, card);
  return card;
}

// The slider starts at 2048 and ends 2048 below the PC's memory in the larger cases: 8192 gives
// 6144 and 16384 gives 14336. For 4096 the same sum would give 2048 and leave no range, and the
// top is 4096 instead.
TEST(SettingsMemory, RangesRoundingAndSaves) {
  ControlsWorld w;
  dori_ui::ui::Ui& ui = w.shell.ui();
  const auto range = [&](NodeId slider) {
    const auto* data = ui.node(slider)->kind.get<dori_ui::node::SliderData>();
    return std::pair{data->min, data->max};
  };
  EXPECT_EQ(range(screens::settings::memory_slider(ui, 4096, 4096)), (std::pair{2048.0, 4096.0})) << "a 4 GiB PC";
  EXPECT_EQ(range(screens::settings::memory_slider(ui, 4096, 8192)), (std::pair{2048.0, 6144.0}));
  // Amounts go to the nearest multiple of 256, halves upward. 3000 / 256 is 11.7, so 12 steps or
  // 3072; 2175 is just under 8.5 steps and falls to 2048, while 2176 is exactly 8.5 and rises to
  // 2304. The text shows the rounded amount over 1024 with one decimal, again with halves upward:
  // 2304 is 2.25 and reads "2.3 GB".
  const struct {
    double value;
    std::int32_t amount;
    const char* text;
  } rounding[] = {{3000, 3072, "3.0 GB"}, {2048, 2048, "2.0 GB"}, {2175, 2048, "2.0 GB"}, {2176, 2304, "2.3 GB"}};
  for (const auto& r : rounding) {
    EXPECT_EQ(screens::settings::memory_amount(r.value), r.amount) << r.value;
    EXPECT_EQ(screens::settings::memory_text(r.value), r.text) << r.value;
  }

  // 16000 lies above the top of 14336 for this PC. The slider and its text are held to the top
  // (14336 / 1024 is 14.0), yet the file must stay the same byte for byte: merely opening the page
  // may not change what the user stored.
  ASSERT_TRUE(Settings::modify(w.shell.data_dir(), [](Settings& s) { s.fixed_memory_mb = 16000; }));
  const std::string before = dori::testsupport::read_file(w.file());
  auto big = memory_card(w, 16384);
  EXPECT_EQ(ui.slider_value(big->slider), 14336) << "kept below the top";
  EXPECT_EQ(ui.text(big->value), "14.0 GB");
  EXPECT_FALSE(ui.node(*big->amount_row)->visible) << "hidden while automatic";
  EXPECT_EQ(dori::testsupport::read_file(w.file()), before) << "the build stores nothing";

  // 3000 is not a multiple of 256, so the text already shows the rounded 3.0 GB while the file
  // still says 3000. Choosing the fixed mode is the first real change, and it stores the rounded
  // 3072 along with the mode.
  ASSERT_TRUE(Settings::modify(w.shell.data_dir(), [](Settings& s) { s.fixed_memory_mb = 3000; }));
  auto card = memory_card(w, 16384);
  EXPECT_EQ(ui.text(card->value), "3.0 GB");
  EXPECT_EQ(Settings::load(w.shell.data_dir()).fixed_memory_mb, 3000);
  ui.select(card->mode, 1);
  EXPECT_TRUE(ui.node(*card->amount_row)->visible);
  EXPECT_EQ(Settings::load(w.shell.data_dir()).memory_mode, dori_core::settings::MemoryMode::Fixed);
  EXPECT_EQ(Settings::load(w.shell.data_dir()).fixed_memory_mb, 3072);
  ui.select(card->collector, 2);
  EXPECT_EQ(Settings::load(w.shell.data_dir()).gc, dori_core::settings::GarbageCollector::Zgc);

  // A drag shows each amount and stores the last one at the release.
  auto& data = *ui.node(card->slider)->kind.get<dori_ui::node::SliderData>();
  // The drag is imitated by setting the flag by hand, and it has to be set before the values move:
  // the same call stores at once when the flag is off, as the key step below shows. The last
  // value, 6100, is 23.8 steps of 256, so 24 steps or 6144 are shown and then stored at the
  // release.
  data.dragging = true;
  for (const double v : {4000.0, 5000.0, 6100.0}) ui.set_slider_value(card->slider, v);
  EXPECT_EQ(ui.text(card->value), "6.0 GB");
  EXPECT_EQ(Settings::load(w.shell.data_dir()).fixed_memory_mb, 3072) << "nothing stored while dragging";
  primary_release(ui, card->slider);
  EXPECT_EQ(Settings::load(w.shell.data_dir()).fixed_memory_mb, 6144);
  data.dragging = false;
  // 2400 / 256 is 9.4, so 9 steps or 2304 are stored, with no release needed.
  ui.set_slider_value(card->slider, 2400);
  EXPECT_EQ(Settings::load(w.shell.data_dir()).fixed_memory_mb, 2304) << "a key step stores at once";
  ui.select(card->mode, 0);
  EXPECT_EQ(Settings::load(w.shell.data_dir()).memory_mode, dori_core::settings::MemoryMode::Auto);
  EXPECT_FALSE(ui.node(*card->amount_row)->visible);

  // Checked first so that the activation below is known to switch the box off and not on.
  ASSERT_TRUE(Settings::load(w.shell.data_dir()).driver_shader_cache);
  ui.activate(*card->shader_cache);
  EXPECT_FALSE(Settings::load(w.shell.data_dir()).driver_shader_cache);
  EXPECT_EQ(Settings::load(w.shell.data_dir()).gc, dori_core::settings::GarbageCollector::Zgc) << "the rest kept";

  // No choice of mode hides the amount as "Automatic" does, and stores a fixed one.
  ui.select(card->mode, 1);
  ui.select(card->mode, std::nullopt);
  EXPECT_FALSE(ui.node(*card->amount_row)->visible);
  EXPECT_EQ(Settings::load(w.shell.data_dir()).memory_mode, dori_core::settings::MemoryMode::Fixed);
}

// The account card's code row on a stand-in card in the window, signed in.
struct WebCodeRow {
  ControlsWorld& w;
  dori_ui::ui::Ui& ui;
  NodeId button;
  NodeId code;

  // Signs in before any code is asked for, and puts the card into the window's content. `ui` has
  // to stay declared before `button` and `code`, which are made from it. The row holds references
  // into the world, so it must be declared after it and go first.
  explicit WebCodeRow(ControlsWorld& world)
      : w(world),
        ui(world.shell.ui()),
        button(ui.button("Get a code")),
        code(ui.label(dori_ui::node::kLabel, "Label", {"label"}, "")) {
    w.shell.app->net()->core->token->set("session-1");
    w.shell.sign_in();
    screens::settings::row(ui, w.card, "Website sign-in", std::nullopt, std::nullopt, {code, button});
    ui.insert_child(w.shell.handles.content_host, dori_ui::ui::Ui::kEnd, w.card);
  }
  // Takes the card out of the window again while the shell is still alive, since the world
  // outlives this row.
  ~WebCodeRow() { ui.detach(w.card); }
  // Asks with the service answering `reply` (none: as it is) until the answer is in.
  void ask(const std::optional<std::string>& reply) {
    // The route has to be in place before the request leaves. With no reply given nothing is
    // routed, which lets a caller point the launcher elsewhere first.
    if (reply) w.shell.world.server.route("POST", "/v1/web/code", dori::testsupport::Reply::json(*reply));
    screens::settings::request_web_code(ui, button, code);
    EXPECT_TRUE(ui.node(button)->disabled) << "one request at a time";
    // The answer arrives through the world's loop, so until settle() runs the button stays
    // disabled; that is what makes the check just above it dependable. After the answer the button
    // must be usable again, for refused replies too.
    ASSERT_TRUE(w.shell.world.settle());
    EXPECT_FALSE(ui.node(button)->disabled);
  }
  // The newest toast's text and its badge's colour.
  std::pair<std::string, std::string> toast() {
    const auto toasts = ui.lookup_all(ui.windows()[w.shell.handles.window].root, ".toast");
    if (toasts.empty()) return {};
    const auto parts = ui.children(toasts.back());
    const auto* badge = ui.node(parts.front());
    // The colour is cut out by position: 7 characters, a '#' and six digits, starting at character
    // 22 of the badge's inline style. If the text before the colour changes length, this number
    // has to change with it; a style shorter than 22 characters would make substr throw.
    return {ui.text(parts.back()), badge && badge->inline_style ? badge->inline_style->substr(22, 7) : ""};
  }
};

TEST(SettingsWebCode, ShowsCopiesAndTellsFailures) {
  ControlsWorld w;
  WebCodeRow r(w);
  // The code is shown with a blank after its third character and copied without it. "xyz"
  // therefore shows as "xyz " with nothing behind the blank. Length is counted in characters, not
  // bytes: "äöüß" splits after "äöü", and "éé" is refused like "ab" although it takes four bytes
  // in UTF-8. A number in place of a string is refused as well. A refused reply empties the shown
  // code and leaves the clipboard alone.
  const struct {
    const char* reply;
    const char* shown;
    const char* copied;
    std::pair<std::string, std::string> toast;
  } cases[] = {
      {R"({"code":"abcdef"})", "abc def", "abcdef", {"Copied - works for 5 minutes", "#3DDC97"}},
      {R"({"code":"xyz"})", "xyz ", "xyz", {"Copied - works for 5 minutes", "#3DDC97"}},
      {R"({"code":"äöüß"})", "äöü ß", "äöüß", {"Copied - works for 5 minutes", "#3DDC97"}},
      {R"({"code":"ab"})", "", "before",
       {"Couldn't get a code - check your connection and try again", "#FF7A7E"}},
      {R"({"code":"éé"})", "", "before",
       {"Couldn't get a code - check your connection and try again", "#FF7A7E"}},
      {R"({"code":123456})", "", "before",
       {"Couldn't get a code - check your connection and try again", "#FF7A7E"}},
  };
  for (const auto& c : cases) {
    // Both places get known old values before each case, so a result left from the previous case
    // cannot pass for this one's.
    dori_ui::clipboard::set_text(r.ui.clipboard(), "before");
    r.ui.set_text(r.code, "old");
    r.ask(c.reply);
    EXPECT_EQ(r.ui.text(r.code), c.shown) << c.reply;
    EXPECT_EQ(dori_ui::clipboard::get_text(r.ui.clipboard()).value_or(""), c.copied) << c.reply;
    EXPECT_EQ(r.toast(), c.toast) << c.reply;
  }
  EXPECT_EQ(r.ui.text(r.button), "New code");

  // Nothing is expected to listen on port 1 of this machine, so the request gets no answer at all.
  // That has its own message, different from the one for a reply that holds no usable code.
  dori_core::endpoints::install(loopback("http://127.0.0.1:1"));
  r.ask(std::nullopt);
  EXPECT_EQ(r.ui.text(r.code), "");
  EXPECT_EQ(r.toast(), (std::pair<std::string, std::string>{"Couldn't reach the Dori server", "#FF7A7E"}));
}

TEST(SettingsWebCode, ARefusingClipboardAsksToTypeTheCode) {
  auto board = std::make_shared<StubbornBoard>(1000);
  ControlsWorld w;
  // Unset only after the shell has been built, so the shell itself still starts under the
  // environment the test was given. The variable is declared after the world and so goes out of
  // scope before it.
  const dori::testsupport::ScopedEnv windowed("DORI_UI_HEADLESS", std::nullopt);
  w.shell.ui().clipboard().set_system_source([board] { return board; });
  WebCodeRow r(w);
  // The code is shown in its two halves as usual. The toast keeps the colour of a success, because
  // the code is valid and only the copying failed, so the user is asked to type it.
  r.ask(R"({"code":"QRSTUV"})");
  EXPECT_EQ(r.ui.text(r.code), "QRS TUV");
  EXPECT_EQ(r.toast(), (std::pair<std::string, std::string>{"Type the code shown - works for 5 minutes", "#3DDC97"}));
}

// The names of this process's threads.
std::vector<std::string> thread_names() {
  // Linux lists each thread of the process as a folder under /proc/self/task, with its name and a
  // newline in `comm`. A thread may end between the listing and the read, so the read has to put
  // up with a missing file; such a thread is kept as an empty name.
  std::vector<std::string> out;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name = dori::testsupport::read_or_empty(task.path() / "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    out.push_back(name);
  }
  return out;
}

// Linux keeps at most 15 characters of a thread's name, and "instant-play-pa" is exactly 15 long.
// The comparison is for the whole name, so it has to use the name as `comm` reports it.
bool park_thread_running() {
  const std::vector<std::string> names = thread_names();
  return std::count(names.begin(), names.end(), "instant-play-pa") > 0;
}

// This world never signs in. The setting itself must be stored by the time the call returns,
// whatever the service's thread finds out later.
TEST(SettingsToggle, InstantPlaySignedOutStartsNothing) {
  ControlsWorld w;
  const std::shared_ptr<dori_system::game::InstantPlay>& service = w.shell.app->services()->instant_play;
  ASSERT_TRUE(service);
  const NodeId box = w.toggle(true);
  screens::settings::instant_play_toggle(w.shell.ui(), box);
  EXPECT_TRUE(Settings::load(w.shell.data_dir()).instant_play);
  // The service's thread finds nobody signed in and ends with no game.
  EXPECT_TRUE(StartWorld::wait_for([] { return !park_thread_running(); }));
  // Asked once the thread has ended, when it can no longer add a waiting game.
  EXPECT_FALSE(service->waiting());
  w.shell.ui().set_selected(box, false);
  screens::settings::instant_play_toggle(w.shell.ui(), box);
  EXPECT_FALSE(Settings::load(w.shell.data_dir()).instant_play);
}

// An unreadable accounts file is tried three times over half a second
// before its last good copy is read: switched on, instant play leaves that
// to its own thread, which still finds the player and weighs a waiting game
// for the last played profile (this account's token is about to expire).
TEST(SettingsToggle, InstantPlayOnReadsADamagedAccountsFileOffTheUiThread) {
  // The test's point is that no file is touched on the UI thread, and only the guards can notice
  // that, so without them it is skipped.
  DORI_SKIP_WITHOUT_GUARDS();
  // The process keeps the first service made: this test's own weighs this
  // test's data folder.
  struct OwnService {
    // The current service is remembered by the member's initializer, which runs before the
    // constructor's body clears it. The object has to be declared before the world: the shell then
    // makes a service of its own, and the old one is put back after the world is gone.
    std::shared_ptr<dori_system::game::InstantPlay> kept = dori_system::game::InstantPlay::current();
    OwnService() { dori_system::game::InstantPlay::install(nullptr); }
    ~OwnService() { dori_system::game::InstantPlay::install(kept); }
  } const own;
  ControlsWorld w;
  const std::shared_ptr<const app::Services>& services = w.shell.app->services();
  ASSERT_TRUE(services->instant_play);
  w.shell.add_profile(survival_profile());
  dori_core::settings::QuickLaunch played;
  played.instance_id = "survival";
  played.last_launched_epoch_millis = 5;
  ASSERT_TRUE(dori_core::settings::QuickLaunch::save(w.shell.data_dir(), {played}));
  dori_net::auth::session::AccountsFile accounts;
  accounts.accounts.push_back({"0123456789abcdef0123456789abcdef", "Steve", "token", 0, std::nullopt});
  const fs::path file = services->accounts->file_path();
  // The good text goes into the ".bak" file beside the accounts file, and the accounts file itself
  // gets a lone "{", which is no complete JSON. The player can therefore be found through the copy
  // alone.
  dori::testsupport::write_file(fs::path(file.string() + ".bak"), dori_net::auth::session::accounts_text(accounts));
  dori::testsupport::write_file(file, "{");
  const NodeId box = w.toggle(true);
  {
    // The block covers just the toggle call. The polling below reads the log file on this same
    // thread, which must no longer be marked as the UI thread by then.
    const dori::thread::RefuseAllowances strict;
    const auto on_ui = dori::thread::mark_ui_thread();
    screens::settings::instant_play_toggle(w.shell.ui(), box);
  }
  // This line serves as the proof that the copy was read: the service can only judge a token after
  // it has found the account.
  EXPECT_TRUE(StartWorld::wait_for([&] {
    return dori::testsupport::read_or_empty(w.logs.path() / "launcher.log")
               .find("[instant-play] not starting a waiting game: the account's token is about to expire") !=
           std::string::npos;
  }));
  EXPECT_TRUE(StartWorld::wait_for([] { return !park_thread_running(); }));
  EXPECT_FALSE(services->instant_play->waiting());
}

// Switched off, the waiting game (here a small real process) ends on a
// thread of its own.
TEST(SettingsToggle, InstantPlayOffEndsTheWaitingGame) {
  ControlsWorld w;
  const std::shared_ptr<dori_system::game::InstantPlay>& service = w.shell.app->services()->instant_play;
  ASSERT_TRUE(service);
  // The process would sleep for 600 seconds, so if it is gone within the wait, the service ended
  // it. The arguments are held in strings because posix_spawnp wants pointers to writable
  // characters, and the list has to end in a null pointer.
  pid_t pid = -1;
  std::string program = "sleep";
  std::string seconds = "600";
  char* argv[] = {program.data(), seconds.data(), nullptr};
  ASSERT_EQ(::posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ), 0);
  auto process = dori_system::game::start_watcher(pid);
  ASSERT_TRUE(process);
  dori_system::game::WaitingGame parked;
  parked.launch_tag = "parked";
  // The service is given the same process handle the test keeps, so the test can still ask whether
  // the process runs after the service has dropped its waiting game.
  parked.process = *process;
  service->set_waiting(parked);
  const NodeId box = w.toggle(false);
  screens::settings::instant_play_toggle(w.shell.ui(), box);
  EXPECT_FALSE(Settings::load(w.shell.data_dir()).instant_play);
  // The toggle returns before the process has ended, so this has to poll, and waiting() is asked
  // only afterwards.
  EXPECT_TRUE(StartWorld::wait_for([&] { return !(*process)->is_running(); }));
  EXPECT_FALSE(service->waiting());
}

TEST(SettingsSearch, NarrowsTheCardsToTheirMatchingRows) {
  ControlsWorld w;
  dori_ui::ui::Ui& ui = w.shell.ui();
  const std::vector<NodeId> cards = {
      stand_in_card(w, "Voice chat", {{"Microphone", "The input"}, {"Speakers", ""}}),
      stand_in_card(w, "Sound & guides", {{"Interface sounds", "Clicks and chimes"}, {"Voice volume", " "}}),
      stand_in_card(w, "Memory & performance", {{"RAM", "This PC has 16 GB"}}),
      stand_in_card(w, "About", {}),
  };
  // The text is in lower case and each part is followed by a blank: "ram", "this pc has 16 gb",
  // "4.0 gb". Child 0 of the card is its title, so child 1 is the row.
  EXPECT_EQ(screens::settings::search_text(ui, ui.children(cards[2])[1]), "ram this pc has 16 gb 4.0 gb ")
      << "title, hint and the controls' labels; a button's text is no label";
  const NodeId field = ui.text_field("", false, "text-field", "TextField");
  // What shows: each card, then each of its rows.
  const auto shown = [&] {
    std::vector<std::string> out;
    for (const NodeId card : cards) {
      std::string line = ui.node(card)->visible ? "+" : "-";
      for (const NodeId row : ui.lookup_all(card, ".settings-row")) line += ui.node(row)->visible ? "+" : "-";
      out.push_back(line);
    }
    return out;
  };
  // A match in a card's title shows all its rows: "voice" is in "Voice chat", so both rows stay
  // although neither names it. "Sound & guides" does not match by title, so only its "Voice
  // volume" row remains. "chimes" is found in a hint, and " 4.0 gb " matches because of the blanks
  // around the value.
  const struct {
    const char* query;
    std::vector<std::string> shown;
  } cases[] = {
      {"voice", {"+++", "+-+", "--", "-"}},
      {"VOICE", {"+++", "+-+", "--", "-"}},
      {" 4.0 gb ", {"---", "---", "++", "-"}},
      {"  4.0 gb", {"---", "---", "--", "-"}},  // not trimmed: no text holds two blanks
      {" ", {"+++", "+++", "++", "-"}},  // every text ends in a blank; a card without rows needs no query
      {"about", {"---", "---", "--", "+"}},
      {"chimes", {"---", "++-", "--", "-"}},
      {"nothing", {"---", "---", "--", "-"}},
      {"", {"+++", "+++", "++", "+"}},
  };
  // The same cards go through all queries in turn, so each call must also bring back what the one
  // before it hid. The empty query comes last and has to show everything again after "nothing" hid
  // it all.
  for (const auto& c : cases) {
    ui.set_text(field, c.query);
    screens::settings::filter(ui, field, cards);
    EXPECT_EQ(shown(), c.shown) << "'" << c.query << "'";
  }
  EXPECT_TRUE(ui.node(ui.children(cards[1])[2])->managed) << "shown rows take room again";
}

TEST(SettingsMenuKey, WritesTheChosenKey) {
  ControlsWorld w;
  dori_ui::ui::Ui& ui = w.shell.ui();
  // "Not set" has an empty key, and the box offers a fourth entry, index 3, that has no
  // counterpart in this table. Both must write nothing and leave the label as it was.
  const std::vector<screens::settings::KeyChoice> choices = {
      {"Right Shift", "key.keyboard.right.shift"}, {"Not set", ""}, {"Left Alt", "key.keyboard.left.alt"}};
  const NodeId combo = ui.combo_box({"Right Shift", "Not set", "Left Alt", "Past the table"});
  const NodeId status = ui.label(dori_ui::node::kLabel, "Label", {"settings-value"}, "");
  const fs::path file = w.shell.data_dir() / "config/menu-key.json";
  // The write and the label's change come later than the call, so each choice is settled before
  // anything is checked.
  const auto choose = [&](std::optional<std::size_t> at) {
    ui.select(combo, at);
    screens::settings::menu_key_changed(ui, combo, choices, file, status);
    EXPECT_TRUE(w.shell.world.settle());
  };
  choose(0);
  EXPECT_EQ(dori::testsupport::read_file(file), "{\n  \"key\": \"key.keyboard.right.shift\"\n}\n");
  EXPECT_EQ(ui.text(status), "Saved");
  // With the file gone and the label set to a known text, a choice that wrote after all would show
  // in both.
  fs::remove(file);
  ui.set_text(status, "before");
  for (const std::optional<std::size_t> nothing : {std::optional<std::size_t>(1), std::optional<std::size_t>(3)}) {
    choose(nothing);
    EXPECT_FALSE(fs::exists(file)) << *nothing;
    EXPECT_EQ(ui.text(status), "before");
  }
  // The folder takes the file's place, so this save fails and the label gives the reason after its
  // prefix. It can be made because the file was removed above and the two choices since have not
  // brought it back.
  fs::create_directories(file / "in-the-way");
  choose(2);
  EXPECT_TRUE(ui.text(status).starts_with("Couldn't save: ")) << ui.text(status);
}

// The menu key's chooser and label on their own, the file's folder there.
struct MenuKeyWorld {
  // The order of the members counts: `ui` refers into the world, and the box, the label and the
  // path are all made from these two.
  ControlsWorld w;
  dori_ui::ui::Ui& ui = w.shell.ui();
  const std::vector<screens::settings::KeyChoice> choices = {{"Right Shift", "key.keyboard.right.shift"},
                                                             {"Left Alt", "key.keyboard.left.alt"}};
  const NodeId combo = ui.combo_box({"Right Shift", "Left Alt"});
  const NodeId status = ui.label(dori_ui::node::kLabel, "Label", {"settings-value"}, "");
  const fs::path file = w.shell.data_dir() / "config/menu-key.json";
  MenuKeyWorld() { fs::create_directories(file.parent_path()); }
  // Unlike the other menu key test's chooser, this one does not settle, so that several choices
  // can pile up and the caller decides when the writer gets to them.
  void choose(std::size_t at) {
    ui.select(combo, at);
    screens::settings::menu_key_changed(ui, combo, choices, file, status);
  }
};

// The file is the look writer's: with the writer held, quick choices made on
// the UI thread write nothing and leave the label; let go, the last choice
// is what the file keeps.
TEST(SettingsMenuKey, QuickChoicesLeaveTheUiThreadAndTheLastOneStays) {
  MenuKeyWorld k;
  dori_ui::ui::Ui& ui = k.ui;
  const fs::path& file = k.file;
  {
    testing::HeldWriter held;
    const auto on_ui = dori::thread::mark_ui_thread();
    // The choices go left, right, left. The one in the middle differs from the last, so a writer
    // that finished in the wrong order would leave the right shift key in the file.
    for (const std::size_t at : {1, 0, 1}) k.choose(at);
    EXPECT_FALSE(fs::exists(file)) << "no file written on the UI thread";
    EXPECT_EQ(ui.text(k.status), "");
  }
  // The block's end has let the writer go; settling now lets the write finish and its answer reach
  // the label.
  ASSERT_TRUE(k.w.shell.world.settle());
  EXPECT_EQ(dori::testsupport::read_file(file), "{\n  \"key\": \"key.keyboard.left.alt\"\n}\n");
  EXPECT_EQ(ui.text(k.status), "Saved");
}

// The exit waits for the writer (bounded): the last choice reaches the file
// though no frame runs after it.
TEST(SettingsMenuKey, TheExitsFlushWaitsForTheLastChoice) {
  MenuKeyWorld k;
  const fs::path& file = k.file;
  namespace look_writer = screens::store::item_pages::look_writer;
  testing::HeldWriter held;
  k.choose(1);
  // A deadline of now leaves no time, and the held write cannot finish, so the flush has to give
  // up and say so instead of hanging.
  EXPECT_FALSE(look_writer::flush_by(std::chrono::steady_clock::now())) << "the held write is not done";
  held.release();
  // Nothing settles the world here, so the file's content comes from the flush alone. The minute
  // is a generous upper bound, not a delay: the flush returns as soon as the write is done.
  ASSERT_TRUE(look_writer::flush_by(std::chrono::steady_clock::now() + std::chrono::minutes(1)))
      << "the writer never came to the flush";
  EXPECT_EQ(dori::testsupport::read_file(file), "{\n  \"key\": \"key.keyboard.left.alt\"\n}\n");
}

TEST(SettingsOpenFolder, MakesTheFolderAndOpensIt) {
  // Declared before the world, so it is still in place while the world is taken down.
  const testing::FakeOpener opener;
  ControlsWorld w;
  const fs::path folder = w.shell.data_dir() / "not/yet/there";
  screens::settings::open_folder(w.shell.ui(), folder);
  // The folder is opened apart from this call, so the test polls until the opener has noted
  // exactly this one path and its newline.
  EXPECT_TRUE(StartWorld::wait_for([&] { return opener.opened() == folder.string() + "\n"; })) << opener.opened();
  EXPECT_TRUE(fs::is_directory(folder));

  // "a-file" is a regular file, so no folder can be made below it. The toast shows a heading and
  // the system's own words for that error.
  dori::testsupport::write_file(w.shell.data_dir() / "a-file", "x");
  screens::settings::open_folder(w.shell.ui(), w.shell.data_dir() / "a-file/below");
  w.shell.settle_motion();
  const std::vector<std::string> shown = w.shell.texts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Couldn't open folder"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Not a directory"), shown.end());
}

TEST(SettingsAiPrompt, NineLinesWithTheBasePort) {
  // The whole text is pinned, so any change of wording has to be made here as well. The token
  // appears once, in the header, and the port three times: in both addresses and in the remark
  // that the port can differ. There is no newline after the last line.
  EXPECT_EQ(screens::settings::ai_prompt("TOKEN", 25620),
            "You can control Dori Client (a Minecraft client) through its local AI API.\n"
            "URL: <url from ai-launch.json, usually http://127.0.0.1:25620>  -  send 'Authorization: Bearer TOKEN' "
            "with every request (JSON bodies).\n"
            "1. First read the full guide: GET <url from ai-launch.json, usually http://127.0.0.1:25620>/ (markdown, "
            "every endpoint with examples, recipes, errors).\n"
            "2. Start your own copy of the game from a terminal: \"Dori Client Launcher\" --launch <profile name or "
            "id> --ai (add --hidden for no window, --visible for a window). Never use the user's own running game. "
            "Then read ~/.dado-divovu/ai-launch.json (\"url\" - the port can differ from 25620 when another AI copy "
            "runs) and wait until GET /status answers.\n"
            "3. Start every session with GET /status and GET /player.\n"
            "4. Replays (Dori Rewind): GET /recordings, POST /open {\"file\": \"<name>\", \"leave\": true}, poll GET "
            "/status until replay.ready.\n"
            "5. Look before and after every change: GET /sheet?count=12&width=480. Edits save themselves; POST /undo "
            "reverts.\n"
            "6. Videos: POST /export {\"format\": \"TikTok\", \"size\": 1, \"fps\": 60, \"audio\": \"voice\"} (frame "
            "by frame, exact), poll GET /export until DONE - output is the MP4.\n"
            "Rules: 20 ticks = 1 second; the recording player is the target \"self\"; hide all names with POST /clip "
            "{\"hideNames\": true}; moving, chat and building only work in singleplayer or as an operator.");
}

// The token is read, and made when there is none, beside the UI thread
// (the guard fails the test at any file it touches there, the small-record
// allowances refused); a press while one is on its way asks nothing more.
TEST(SettingsAiPrompt, CopiesWithTheStoredOrANewToken) {
  DORI_SKIP_WITHOUT_GUARDS();
  ControlsWorld w;
  dori_ui::ui::Ui& ui = w.shell.ui();
  const NodeId button = ui.button("Copy prompt");
  const auto copied = [&] { return dori_ui::clipboard::get_text(ui.clipboard()).value_or(""); };
  const auto store_token = [&](const std::string& token) {
    ASSERT_TRUE(Settings::modify(w.shell.data_dir(), [&](Settings& s) { s.ai_token = token; }));
  };
  // Presses the button `presses` times on the UI thread and waits for the
  // answers: how many requests they started.
  const auto press = [&](int presses) {
    // Requests are counted by their ids: the newest id before the presses is subtracted from the
    // newest one after them, so other completions started in between would be counted too. The
    // same id then tells which answers still have to come in.
    const std::uint64_t job = widgets::completions::last_id();
    {
      const auto mark = dori::thread::mark_ui_thread();
      const dori::thread::RefuseAllowances every_file;
      for (int i = 0; i < presses; ++i) screens::settings::ai_access_card(ui, button, 25620);
      // Checked before the loop runs again, so an answer cannot have been delivered yet; the label
      // may change only once the token is there.
      EXPECT_EQ(ui.text(button), "Copy prompt") << "nothing shown before the token is in";
    }
    const std::uint64_t started = widgets::completions::last_id() - job;
    EXPECT_TRUE(w.shell.world.pulse_until([&] { return widgets::completions::waiting_after(job) == 0; }));
    return started;
  };
  const std::string kept(32, 'k');
  store_token(kept);
  EXPECT_EQ(press(1), 1u);
  EXPECT_EQ(copied(), screens::settings::ai_prompt(kept, 25620)) << "32 characters are kept";
  EXPECT_EQ(ui.text(button), "Copied");

  // 31 characters is one too few, so this token is replaced by a new one of 48 lowercase hex
  // digits, while the 32 above were kept.
  store_token(std::string(31, 's'));
  // The label still says "Copied" from the round before, and press() expects to start from "Copy
  // prompt".
  ui.set_text(button, "Copy prompt");
  EXPECT_EQ(press(3), 1u) << "presses while the token is on its way ask nothing more";
  const std::string made = Settings::load(w.shell.data_dir()).ai_token;
  EXPECT_EQ(made.size(), 48u);
  EXPECT_EQ(made.find_first_not_of("0123456789abcdef"), std::string::npos) << made;
  EXPECT_EQ(copied(), screens::settings::ai_prompt(made, 25620));
  ui.set_text(button, "Copy prompt");
  EXPECT_EQ(press(1), 1u) << "once it is in, a press asks again";
  EXPECT_EQ(Settings::load(w.shell.data_dir()).ai_token, made) << "a second click copies the same token";

  // No token can be stored: nothing is copied and the token stays out of the log.
  store_token("");
  dori_ui::clipboard::set_text(ui.clipboard(), "before");
  ui.set_text(button, "Copy prompt");
  fs::remove(w.file());
  fs::create_directories(w.file() / "in-the-way");
  press(1);
  EXPECT_EQ(copied(), "before");
  EXPECT_EQ(ui.text(button), "Copy prompt");
  dori_core::flush_log();  // lines still on their way are written
  const std::string log = dori::testsupport::read_or_empty(w.logs.path() / "launcher.log");
  EXPECT_NE(log.find("Couldn't make the AI token: "), std::string::npos) << log;
}

}  // namespace
}  // namespace dori_launcher::testing
