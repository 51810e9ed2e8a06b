/*
 * Builds the settings page's cards for sound, memory, AI access, account, files and the launcher's
 * version. Each starts from card() and gains its lines through row(), with the controls passed in
 * as nodes. Switches are of two kinds: setting_box changes a bool in Settings, while pref_toggle
 * changes InterfacePrefs through a queue shared with read_interface_prefs. Controls show the
 * values they were built with, and their handlers look up the app when they run.
 */
#include "dori/launcher/screens/settings/cards.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/launch/game_command.hpp"
#include "dori/core/settings/interface_prefs.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/screens/settings/launcher_tour.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/social/events.hpp"
#include "dori/launcher/widgets/queued_edits.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/system/ai_api.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_launcher::screens::settings {

using dori_core::settings::InterfacePrefs;
using dori_core::settings::Settings;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

NodeId classed_button(Ui& ui, std::string_view text, std::string_view cls) {
  const NodeId button = ui.button(text);
  ui.add_class(button, cls);
  return button;
}

}  // namespace

// The common frame of the cards here: a titled box to which the callers add their rows.
NodeId card(Ui& ui, std::string_view title) {
  const NodeId box = ui.vbox({widgets::text_label(ui, "settings-card-title", title)}, 2);
  ui.add_class(box, "settings-card");
  return box;
}

// `key` points to a bool member of Settings, so the same code serves any such switch. It picks the
// value to show now and tells setting_toggle which one to change later.
NodeId setting_box(Ui& ui, const Settings& settings, bool Settings::*key) {
  const NodeId box = ui.check_box("");
  ui.set_selected(box, settings.*key);
  widgets::on_action(ui, box, [box, key](Ui& u) { setting_toggle(u, box, key); });
  return box;
}

// One queue for the whole program, created on first use. Reads and writes of the interface
// preferences have to go through this same object, or a read could miss an edit that is still
// waiting.
widgets::QueuedEdits<InterfacePrefs>& interface_writes() {
  static widgets::QueuedEdits<InterfacePrefs> writes("dori-interface-save");
  return writes;
}

// `set` writes the new state into a preferences object, and `changed`, which may be empty, is told
// about it at once, before the save is queued.
NodeId pref_toggle(Ui& ui, bool on, std::function<void(InterfacePrefs&, bool)> set,
                   std::function<void(bool)> changed) {
  const NodeId box = ui.check_box("");
  ui.set_selected(box, on);
  widgets::on_action(ui, box, [box, set = std::move(set), changed = std::move(changed)](Ui& u) {
    const std::filesystem::path data = app::app()->env().data_dir;
    const bool now_on = widgets::is_selected(u, box);
    if (changed) changed(now_on);
    // The edit keeps the state read at the click, so a later click cannot alter what this one
    // saves.
    const auto edit = [set, now_on](InterfacePrefs& prefs) { set(prefs, now_on); };
    // The queue receives the edit by itself as well as the job that applies it to the file.
    interface_writes().queue(data, edit, [data, edit] {
      // The file is loaded again inside the job and just one field is changed. If sounds were
      // switched off a moment earlier, turning guides off keeps that choice, where saving the
      // values from card creation would undo it.
      InterfacePrefs prefs = InterfacePrefs::load(data);
      edit(prefs);
      InterfacePrefs::save(data, prefs);
    });
  });
  return box;
}

NodeId open_button(Ui& ui, std::filesystem::path folder) {
  const NodeId button = ui.button("Open");
  // The tooltip has to be made before the next statement, which moves the path into the handler.
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make(folder.string()));
  widgets::on_action(ui, button, [folder = std::move(folder)](Ui& u) { open_folder(u, folder); });
  return button;
}

InterfacePrefs read_interface_prefs(const std::filesystem::path& data) {
  // Reading through the write queue takes edits not yet on disk into account. `data` is captured
  // by reference, which is enough because the result is needed before this returns.
  return interface_writes().read(data, [&data] { return InterfacePrefs::load(data); });
}

// Three preference switches and the tour button. Only the sound switch has a `changed` function,
// so the launcher's own sounds stop or start at the click; the music and guide switches are just
// saved.
NodeId sound_card(Ui& ui, const InterfacePrefs& prefs) {
  const NodeId box = card(ui, "Sound & guides");
  row(ui, box, "Interface sounds", "Soft clicks, switches and swells - here and in the game",
      "The launcher and the Dori menus in the game play their own quiet sounds. Off: the game uses Minecraft's click "
      "again.",
      {pref_toggle(
          ui, prefs.sounds, [](InterfacePrefs& p, bool on) { p.sounds = on; }, dori_ui::ui_sounds::set_enabled)});
  row(ui, box, "Title screen music", "A calm Dori track on the title screen instead of Minecraft's menu music",
      "Follows the game's Music volume slider and fades out when you join a world.",
      {pref_toggle(ui, prefs.title_music, [](InterfacePrefs& p, bool on) { p.title_music = on; })});
  row(ui, box, "First-start guide", "New profiles walk you through the main settings once",
      "Shows on a new profile's first title screen, with live previews - and can always be skipped. Off: no profile "
      "shows it.",
      {pref_toggle(ui, prefs.guides, [](InterfacePrefs& p, bool on) { p.guides = on; })});
  const NodeId tour = classed_button(ui, "Show me around", "ghost-button");
  widgets::on_action(ui, tour, [](Ui& u) { launcher_tour::Tour::show(app::app(), u, 0); });
  row(ui, box, "Launcher tour", "A quick look at what's where in the launcher", std::nullopt, {tour});
  return box;
}

// Collects the controls in a shared MemoryCard, places them in rows and lets memory_controls
// connect them. The slider and its label show the fixed amount even in automatic mode.
NodeId memory_card(Ui& ui, const Settings& settings) {
  const std::int64_t pc_mb = dori_core::launch::installed_memory_mb();
  auto memory = std::make_shared<MemoryCard>();
  memory->mode = ui.combo_box({"Automatic", "Fixed amount"});
  // Entry 1 is "Fixed amount"; any other mode shows as "Automatic". The order of the two texts has
  // to stay in step with this.
  ui.select(memory->mode, settings.memory_mode == dori_core::settings::MemoryMode::Fixed ? 1 : 0);
  memory->slider = memory_slider(ui, settings.fixed_memory_mb, pc_mb);
  // The setting is in MB and shown in GB: 6144 / 1024.0 gives "6.0 GB". The division is by a
  // double, so 2560 gives 2.5 and not 2.
  memory->value = widgets::text_label(
      ui, "settings-value", dori_core::files::format_decimal(settings.fixed_memory_mb / 1024.0, 1) + " GB");
  ui.set_min_width(memory->value, 56);
  memory->collector = ui.combo_box({"Automatic", "G1 (balanced)", "ZGC (low pauses)"});
  // The stored collector's number is used as the list position, so the texts above must be in the
  // order of the enum's values.
  ui.select(memory->collector, static_cast<std::size_t>(settings.gc));

  const NodeId box = card(ui, "Memory & performance");
  row(ui, box, "RAM", "This PC has " + dori_core::files::format_decimal(static_cast<double>(pc_mb) / 1024, 0) + " GB",
      "Automatic sizes each profile from this PC, its mods and settings, and how much the game really used last time. "
      "A profile's own setting (the profile's settings button) always wins.",
      {memory->mode});
  // The row is kept as well as its controls, which gives memory_controls access to the whole line.
  memory->amount_row = row(ui, box, "Amount", "Given to every profile", std::nullopt, {memory->slider, memory->value});
  row(ui, box, "Garbage collector", "Automatic picks the best for each launch",
      "G1 suits most setups. ZGC has the shortest pauses but wants 8 GB+ and 8+ CPU cores.", {memory->collector});
  // Comes last because the fields assigned above, the amount row among them, have to be filled by
  // then.
  memory_controls(ui, memory);
  return box;
}

// Two switches stored in Settings and a button for the prompt. The port in the text and the one
// given to ai_access_card come from the same constant, so they agree.
NodeId ai_card(Ui& ui, const Settings& settings) {
  const NodeId box = card(ui, "AI Access");
  const std::string port = std::to_string(dori_system::ai_api::kDefaultPort);
  row(ui, box, "Allow AI launches (at your own risk)", "AI agents may start their own copy of the game with a local API",
      "Only games an AI starts itself (\"Dori Client Launcher\" --launch <profile> --ai) open the API - your own Play "
      "clicks never do, so you can play normally while an AI runs its own copy. That copy opens an API on 127.0.0.1:" +
          port +
          " or the next free port (only this PC, token required): Dori Rewind replays and video exports, recording, "
          "joining worlds and servers, screenshots, Dori modules, resource packs, shaders and mods. Moving, chatting "
          "and inventory only work in singleplayer or on servers where you're an operator. Takes effect on the next "
          "launch.",
      {setting_box(ui, settings, &Settings::ai_access)});
  row(ui, box, "AI launches start hidden", "No window for the AI's copy - it plays and records in the background",
      "Only for launches with --ai (an AI can also pass --hidden or --visible itself). The AI's copy runs without a "
      "window (Linux: in an invisible display; Windows / macOS: the game hides its window once it has started) - "
      "nothing on your screen, your mouse and keyboard stay yours. Close it through the API (POST /quit) or the "
      "launcher's Stop button.",
      {setting_box(ui, settings, &Settings::ai_hidden)});
  const NodeId copy = ui.button("Copy prompt");
  // The button is passed along with the click, so ai_access_card can work on the node that was
  // pressed.
  widgets::on_action(ui, copy, [copy](Ui& u) { ai_access_card(u, copy, dori_system::ai_api::kDefaultPort); });
  row(ui, box, "Prompt for your AI", "Address, token and where the docs are",
      "Paste it into Claude Code, Codex or another agent. The token stays the same; anyone with it can control the "
      "game while it runs, so keep it to yourself.",
      {copy});
  return box;
}

// Shows one of two forms, depending on the account at the time of building. Signed out, the card
// ends after the sign-in row, and the rows below may rely on an account being there.
NodeId account_card(Ui& ui, const app::AppPtr& app) {
  const NodeId box = card(ui, "Account");
  const std::optional<dori_net::auth::session::MinecraftSession> account = app->account();
  if (!account) {
    const NodeId sign_in = classed_button(ui, "Sign in", "primary-button");
    widgets::on_action(ui, sign_in, [](Ui& u) { sign_in_button(u); });
    row(ui, box, "Not signed in", "Sign in to play online", std::nullopt, {sign_in});
    return box;
  }
  const NodeId sign_out = classed_button(ui, "Sign out", "danger-ghost-button");
  widgets::on_action(ui, sign_out, [](Ui& u) { app::app()->sign_out(u); });
  row(ui, box, account->username, "Microsoft account", "UUID " + account->uuid, {sign_out});
  // Starts empty and sits beside the button; request_web_code receives both nodes and so has a
  // place for the code.
  const NodeId code = widgets::classed_label(ui, {"label"}, "");
  ui.set_style(code, "-fx-font-family: 'Geist Mono'; -fx-font-size: 18px; -fx-font-weight: bold; -fx-text-fill: -dori-text;");
  const NodeId get = ui.button("Get a code");
  widgets::on_action(ui, get, [get, code](Ui& u) { request_web_code(u, get, code); });
  // The site's name is taken from the configured endpoint, so the text follows whichever website
  // the launcher uses.
  const std::string site = social_events::host_of(dori_core::endpoints::current().website);
  row(ui, box, "Website sign-in", "Buy in the Store on " + site + " with this account",
      "Get a code, then type it on " + site +
          ". It works once, for 5 minutes. The website never sees your Microsoft login.",
      {code, get});
  return box;
}

// Lists where the launcher keeps its data and logs, each with a button for the folder. The paths
// in the first row are built from the data folder in use, so a changed location shows correctly.
NodeId files_card(Ui& ui, const app::AppPtr& app) {
  const NodeId box = card(ui, "Files");
  const std::filesystem::path& root = app->env().data_dir;
  row(ui, box, "Launcher data", "Profiles, cloaks and settings",
      "Profiles: " + (root / "profiles").string() + "\nCapes: " + (root / "capes").string() +
          "\nManifest: " + (root / "manifest.json").string(),
      {open_button(ui, root)});
  row(ui, box, "Launcher logs", "Attach these when reporting a launcher bug", std::nullopt,
      {open_button(ui, dori_core::files::data_dir(app->env()) / "logs")});
  return box;
}

NodeId about_card(Ui& ui, const app::AppPtr& app) {
  const NodeId box = card(ui, "About");
  row(ui, box, "Dori Client Launcher", "Made by players, for players", std::nullopt,
      {widgets::text_label(ui, "settings-value", "v" + app->env().launcher_version)});
  return box;
}

}  // namespace dori_launcher::screens::settings
