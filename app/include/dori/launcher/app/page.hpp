#pragma once
// The page table: the one way the application core and the shell reach a
// page. The core names a page as `navigate` does ("store", "bug-report") or
// asks one of the calls below; the pages fill the table once, the first
// time it is asked (screens/page_table/register.cpp), so the core never
// includes a page's header.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node.hpp"

namespace dori_core::data::auras {
struct Aura;
}
namespace dori_core::data::catalog {
struct CapeOffer;
}
namespace dori_core::data::kill_fx {
struct KillEffect;
}
namespace dori_core::data::shields {
struct Shield;
}
namespace dori_core::data::wings {
struct Wing;
}
namespace dori_system::system_health {
struct Finding;
}
namespace dori_launcher::launch {
struct PlayContext;
}
namespace dori_launcher::shell::game_window {
class GameView;
}

namespace dori_launcher::app::pages {

using Ui = dori_ui::ui::Ui;
using Release = dori_system::update_service::Release;

// A page or dialog family `navigate` opens by name.
struct Entry {
  std::string_view name;
  PageFn open = nullptr;
  // A window of its own (the tester's): the main page and its slide stay.
  bool own_window = false;
};

struct Table {
  std::vector<Entry> by_name;

  // Home: shown when no other page is meant, refreshed where it stands.
  struct Home {
    PageFn show = nullptr;
    // Rebuilds the parts an account change touches; false when the page
    // has to be built again.
    bool (*refresh_in_place)(const AppPtr&, Ui&, bool light) = nullptr;
    PageFn fill_late_parts = nullptr;
    // Another page shows: the arcade card steps down.
    void (*leave)(Ui&) = nullptr;
    // The window root's key of any phase, for the arcade.
    void (*arcade_key)(Ui&, dori_ui::event::InputEvent&) = nullptr;
    // Puts in the world arcade's factory unless one is there.
    void (*ready_arcade)() = nullptr;
    // The confetti keys on the window root.
    void (*install_easter_eggs)(Ui&, NodeId window_root) = nullptr;
    // The player figure: a replaced cape picture, the Locker's changes and
    // its watch.
    PageFn install_art_replaced = nullptr;
    PageFn install_locker_watch = nullptr;
    PageFn locker_changed = nullptr;
    void (*cape_frames_replaced)(const std::string& cape_id) = nullptr;
    // The emote wheel over the window root.
    bool (*emote_wheel_open)() = nullptr;
    void (*toggle_emote_wheel)(Ui&, NodeId host) = nullptr;
    dori_ui::node::InputCallback (*emote_wheel_release)(NodeId root) = nullptr;
  } home;

  // The Locker: whether a Locker on show already holds the cosmetics change.
  bool (*locker_holds_change)(std::uint64_t change) = nullptr;

  // The sign-in window, with the line that says why.
  struct SignIn {
    void (*open)(const AppPtr&, Ui&, std::string_view why) = nullptr;
    // Opened, and the browser's sign-in started at once.
    PageFn open_and_start = nullptr;
  } sign_in;

  // The bug report dialog, its summary and context filled in when given.
  void (*report_bug)(Ui&, std::optional<std::string> summary, std::optional<dori_core::Json> context) = nullptr;

  // The answers to the player's bug reports.
  struct Reports {
    const std::vector<dori_core::Json>& (*threads)() = nullptr;
    bool (*any_unread)() = nullptr;
    void (*show)(const AppPtr&, Ui&, const dori_core::Json& thread) = nullptr;
    PageFn check = nullptr;
  } reports;

  // The update popup and dialog.
  struct Update {
    bool (*popup_showing)() = nullptr;
    void (*show_ready)(Ui&, const Release&) = nullptr;
    void (*show_available)(const AppPtr&, Ui&, const Release&) = nullptr;
    void (*show_installed)(const AppPtr&, Ui&, const Release&) = nullptr;
    void (*show_dialog)(Ui&, const Release&, std::optional<std::string> message) = nullptr;
  } update;

  // The start's failures: captured while `step` runs, the catch block's
  // message and report text, the report window, and the failure hook.
  struct Failures {
    void (*capturing)(const std::function<void()>& step) = nullptr;
    std::optional<std::string> (*message)() = nullptr;
    std::string (*capture)(std::string_view place) = nullptr;
    void (*report_start_failure)(Ui&, std::string details, std::optional<std::string> message) = nullptr;
    void (*install)() = nullptr;
  } failures;

  // The first start's offers and the looks' files.
  struct Start {
    PageFn offer_onboarding = nullptr;
    bool (*looks_chosen)() = nullptr;
    void (*offer_menu_look)(Ui&) = nullptr;
    void (*upgrade_looks)(const std::filesystem::path& data_dir) = nullptr;
    // The pages' own listeners: the party's host, the loadouts, social events.
    PageFn install_listeners = nullptr;
  } start;

  // What Play opens on its way: the system check and the doctor's panel
  // before the start, the crash report after a game that failed.
  struct Play {
    void (*stop_arcade)(Ui&) = nullptr;
    void (*system_check)(Ui&, std::vector<dori_system::system_health::Finding> findings,
                         std::optional<launch::PlayContext> context) = nullptr;
    void (*doctor)(Ui&, launch::PlayContext context) = nullptr;
    using Again = std::shared_ptr<const std::function<void(Ui&, const dori_core::instance::Instance&)>>;
    void (*crash_report)(Ui&, const dori_core::instance::Instance& profile, std::int32_t exit_code,
                         std::int64_t started_at_ms, const std::optional<std::filesystem::path>& console_log,
                         Again play_again) = nullptr;
  } play;

  // The running game's window.
  std::shared_ptr<shell::game_window::GameView> (*game_view)() = nullptr;

  // A Store item's page, as the search opens it.
  struct StoreItems {
    void (*wings)(const AppPtr&, Ui&, const dori_core::data::wings::Wing&) = nullptr;
    void (*cape)(const AppPtr&, Ui&, const dori_core::data::catalog::CapeOffer&) = nullptr;
    void (*kill_fx)(const AppPtr&, Ui&, const dori_core::data::kill_fx::KillEffect&) = nullptr;
    void (*shield)(const AppPtr&, Ui&, const dori_core::data::shields::Shield&) = nullptr;
    void (*aura)(const AppPtr&, Ui&, const dori_core::data::auras::Aura&) = nullptr;
  } store_items;
};

// The table, filled by the pages on the first call.
const Table& table();

// The entry of that name, none for a name no page has.
const Entry* find(std::string_view name);

// Opens the page or dialog of that name; false for a name no page has.
bool open(const AppPtr& app, Ui& ui, std::string_view name);

// Fills the table: every page and dialog family puts in its entries and
// calls. Defined beside the pages.
void register_pages(Table& table);

}  // namespace dori_launcher::app::pages
