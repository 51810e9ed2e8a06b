/*
 * Builds the settings card for updates, repair and the switches that go with them, from the
 * settings and app state of the moment it is called. The parts follow one pattern: create the
 * control, attach its handler or hand it to a helper, then pass it to row, which puts it in the
 * box with a title, a hint and a tooltip. The rows are added in the order of the calls, so moving
 * a block moves its row. The handlers only forward the Ui and, for Instant Play, the box that was
 * clicked.
 */
#include <optional>
#include <string>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/screens/settings/cards.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/settings/update_check.hpp"
#include "dori/launcher/screens/update/dialog.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::settings {

using dori_core::settings::Settings;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

NodeId updates_card(Ui& ui, const app::AppPtr& app, const Settings& settings) {
  // The version is copied into its own string, so the label and the button below are decided by
  // one value. An empty optional means that no update is known.
  const std::optional<std::string> known = [&]() -> std::optional<std::string> {
    const auto& update = app->state().borrow()->update_available;
    return update ? std::optional<std::string>(update->version) : std::nullopt;
  }();
  const NodeId box = card(ui, "Updates & system");

  // With a known version 1.4.0 the label reads "Version 1.4.0 is available" and the button
  // "Update"; with none, the label shows the installed version and the button offers the check.
  const NodeId status = widgets::text_label(
      ui, "settings-row-hint", known ? "Version " + *known + " is available" : "Installed: v" + app->env().launcher_version);
  const NodeId update = ui.button(known ? "Update" : "Check for updates");
  ui.add_class(update, "primary-button");
  update_button(ui, update, status);
  row(ui, box, "Dori Client", "Launcher and mod - updated right here, no website needed",
      "Downloads the latest GitHub release. New mod builds apply to every profile on its next launch; a new launcher "
      "version installs itself and restarts the launcher.",
      {status, update});

  const NodeId repair = ui.button("Repair");
  widgets::on_action(ui, repair, [](Ui& u) { update_dialog::repair(u); });
  row(ui, box, "Repair Dori Client", "Something broken? Reinstalls the current mod and launcher",
      "Puts the current Dori mod back into every profile, clears Fabric's cache and downloads the current build again "
      "- optionally reinstalls the launcher too. Worlds, settings and other mods stay as they are.",
      {repair});

  // The member pointer names the bool of Settings that the row's box stands for, so one lambda
  // serves the plain switches. It captures the function's locals by reference and must not outlive
  // this call.
  const auto toggle = [&](const char* title, const char* hint, const char* tooltip, bool Settings::*key) {
    row(ui, box, title, hint, tooltip, {setting_box(ui, settings, key)});
  };
  toggle("Automatic updates", "Downloads updates in the background - you just restart",
         "New Dori mod builds install right away and apply on each profile's next launch. A new launcher version "
         "downloads in the background; then a small card offers Restart to update. Off: updates wait for the bell.",
         &Settings::auto_update);
  toggle("Performance mode", "For weaker PCs - fewer animations, less GPU",
         "The launcher draws at 30 frames a second (after a restart), wings show without their extra effects (moving "
         "parts, glow, shine, particles) and previews without auras. In the game, the same is Performance Boost > "
         "Light Cosmetics.",
         &Settings::performance_mode);
  // The priority boost (Windows) and the presentation tests (macOS) change
  // nothing on Linux: their rows are left out; their keys stay in the file.

  const NodeId instant = ui.check_box("");
  // Instant Play doesn't go through toggle because a click has to run instant_play_toggle. The
  // stored value is set before the handler is attached, so filling in the box can't call it.
  ui.set_selected(instant, settings.instant_play);
  // The id is captured by value, as the click comes after this function has returned.
  widgets::on_action(ui, instant, [instant](Ui& u) { instant_play_toggle(u, instant); });
  row(ui, box, "Instant Play", "Play opens the game in a blink - it waits hidden in the background",
      "The game of the profile you played last starts quietly after the launcher opens (and after each game) and "
      "rests at its title screen; Play then just shows its window. It uses about 1.5 GB of RAM while it waits, runs "
      "at low priority, only starts when plenty of memory is free, and is closed with the launcher. Playing another "
      "profile, joining a server straight from the launcher, or changing mods or options starts the game the "
      "ordinary way. Minecraft 1.21.1 to 26.2. Off by default.",
      {instant});

  toggle("Minimize when the game starts", "The launcher frees its memory while it's in the background",
         "While minimized (or in the background with a game running) the launcher drops the page you were on, stops "
         "all animations and empties its image caches, so it uses as little RAM and CPU as possible while you play.",
         &Settings::minimize_on_launch);

  const NodeId check = ui.button("Run check");
  widgets::on_action(ui, check, [](Ui& u) { run_check(u); });
  row(ui, box, "System check", "Memory, swap, disk space and other games - also runs before every launch",
      "Checks the usual causes of freezes and crashes on start. Before a launch only real problems interrupt you.",
      {check});

  toggle("Automatic crash reports", "Off by default - helps us find the crashes hitting the most players",
         "When the game crashes, the crash report, game log, mod list and system info (OS, RAM, GPU, versions) are "
         "sent to the Dori team without you pressing Send. Reports of the same crash are grouped so we fix the biggest "
         "ones first. No worlds, screenshots or chat beyond what's in the log.",
         &Settings::crash_telemetry);
  return box;
}

}  // namespace dori_launcher::screens::settings
