/*
 * Offers the leader's mod list, switches the player's profile to it and later restores their own
 * mods. ask_to_sync builds a dialog that stays open while a worker runs the switch, and sync_done
 * writes the outcome into that same dialog. The shared Offer connects the button handler with the
 * completion. restore_in_background has no dialog: it works on a detached thread, logs its result
 * and comes back to the UI thread just to update the launch bar.
 */
#include "dori/launcher/screens/social/party_host/sync.hpp"

#include <limits>
#include <mutex>
#include <utility>

#include "../friends/parts.hpp"
#include "../party/pieces.hpp"
#include "dori/core/log.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/screens/social/party/actions.hpp"
#include "dori/launcher/shell/launch_bar.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/social/social.hpp"
#include "dori/thread.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/ui/ui.hpp"
#include "poster.hpp"

namespace dori_launcher::screens::social::party_host {
namespace {

namespace mod_sync = dori_net::party::mod_sync;
namespace dialog = dori_ui::dialog;
namespace pieces = party::pieces;
using dori_core::Json;
using dori_core::instance::Instance;
using dori_ui::ui::Ui;
using namespace friends::parts;

// Label and code are used three times: to build the dialog, to find the button's node and to
// recognise the press.
const dialog::DialogButton kSwitch{"Switch my mods", 'O'};
const dialog::DialogButton kKeep{"Keep mine", 'C'};

// What the offer's button handler and the task's completion keep.
struct Offer {
  Instance profile;
  Json list;
  std::string leader;
  // May be null; the switch then ends with the not connected message.
  std::shared_ptr<mod_sync::Context> sync;
  NodeId progress;
  NodeId status;
  // Both button ids are empty when the dialog has no such button, so each use checks them first.
  std::optional<NodeId> switch_button;
  std::optional<NodeId> keep_button;
};

// What the player reads of a failed switch; the failure itself, with its
// paths, goes to the log. The sync only moves the player's jars, never over
// a file, and its record stays for the restore: their own mods are safe.
std::string switch_failure(const Offer& offer) {
  // The reason is worked out again from the offer and not read from the error, so the order
  // counts: no connection first, then a list that is too long, then the general text.
  if (!offer.sync) return std::string("Couldn't switch: ") + party::kNotConnected;
  if (dori_net::party::too_many_mods(offer.list, "mods", "the shared list")) {
    return "The party's mod list is too long to follow.";
  }
  return "Couldn't switch to the party's mods - your own mods are kept safe.";
}

void sync_done(Ui& ui, const Offer& offer, const dori::Result<mod_sync::Applied>& result) {
  if (ui.live(offer.progress)) ui.set_visible(offer.progress, false);
  if (!result) {
    log_warn("Party sync failed", result.error());
    ui.set_text(offer.status, switch_failure(offer));
    // After a failure just the keep button comes back, so the player can read the message and
    // close the dialog.
    if (offer.keep_button) ui.set_disable(*offer.keep_button, false);
    return;
  }
  ui.set_text(offer.status, outcome_text(*result, offer.leader));
  if (offer.keep_button) {
    ui.set_disable(*offer.keep_button, false);
    // Only the text changes. on_sync_button returns true for whatever isn't kSwitch, so the
    // renamed button closes the dialog as before.
    ui.set_text(*offer.keep_button, "Close");
  }
  shell::launch_bar::update(*app::app(), ui);
}

// Returning true lets the dialog close, false keeps it open. The switch needs it open, because
// progress and outcome are shown in it.
bool on_sync_button(Ui& ui, const std::shared_ptr<Offer>& offer, const dialog::DialogButton& pressed) {
  if (pressed != kSwitch) return true;
  // Both are disabled before the worker starts, so a second press can't start another switch and
  // the keep button can't close the dialog halfway.
  for (const auto& b : {offer->switch_button, offer->keep_button}) {
    if (b) ui.set_disable(*b, true);
  }
  ui.set_visible(offer->progress, true);
  // The worker gets its own copy of the offer, while the completion keeps the shared one.
  widgets::background(
      ui,
      [offer = *offer, progress = party::status_sink(ui, offer->status)]() -> dori::Result<mod_sync::Applied> {
        // Checked on the worker so that a missing connection reaches sync_done like any other
        // failure, which enables the keep button again.
        if (!offer.sync) return dori::Error(party::kNotConnected);
        return mod_sync::sync_profile(*offer.sync, offer.profile, offer.list, offer.leader, progress);
      },
      [offer](Ui& u, dori::Result<mod_sync::Applied> result) { sync_done(u, *offer, result); });
  return false;
}

}  // namespace

std::string offer_text(const Instance& profile, const std::string& leader, const std::optional<Json>& list) {
  // Stays null without a list or without a mods array in it; the text then says 0 mods.
  const Json* mods = list ? pieces::array(*list, "mods") : nullptr;
  const std::optional<std::string> shared_version = list ? pieces::string_value(*list, "mcVersion") : std::nullopt;
  // The version shared by the leader wins, then the profile's own, then an empty text. With
  // profile "Main", leader Bee, 12 mods and shared version 1.20.1 the question begins: Switch
  // "Main" to Bee's 12 mods (Minecraft 1.20.1) for this party?
  const std::string version = shared_version ? friends::player_name(*shared_version) : profile.mc_version.value_or("");
  return "Switch \"" + profile.name.value_or("") + "\" to " + leader + "'s " +
         std::to_string(mods ? mods->size() : 0) + " mods (Minecraft " + version +
         ") for this party?\n\nYour own mods are kept safe and come back automatically when the party ends or the "
         "leader stops sharing.";
}

// With 8 installed and A and B missing, the text is: Installed 8 mods. Not on Modrinth (ask Bee
// for these): A, B.
std::string outcome_text(const mod_sync::Applied& applied, const std::string& leader) {
  if (applied.missing.empty()) return "Done - " + std::to_string(applied.installed) + " mods installed.";
  std::string names;
  for (const std::string& name : applied.missing) {
    if (!names.empty()) names += ", ";
    names += friends::player_name(name);
  }
  return "Installed " + std::to_string(applied.installed) + " mods. Not on Modrinth (ask " + leader +
         " for these): " + names;
}

void ask_to_sync(Ui& ui, const HostState& host, const Instance& profile, const std::string& leader,
                 const std::optional<Json>& list) {
  const NodeId text = wrapped_label(ui, {}, offer_text(profile, leader, list));
  ui.set_max_width(text, 440);
  const NodeId progress = ui.progress_bar(-1);
  ui.set_max_width(progress, kUnbounded);
  // Stays hidden until on_sync_button starts the switch.
  ui.set_visible(progress, false);
  const NodeId status = wrapped_label(ui, {}, "");

  dialog::DialogSpec spec;
  spec.title = "Use the leader's mods?";
  spec.header = leader + " wants everyone on their mods";
  spec.custom_content = ui.vbox({text, progress, status}, 10);
  spec.buttons = {kSwitch, kKeep};
  dialog::DialogHandle handle = dialog::build(ui, spec);

  // Made after build, because the button nodes can be looked up only then. Offer holds a plain
  // Json, so an absent list becomes an empty object.
  auto offer = std::make_shared<Offer>(Offer{profile, list.value_or(Json::object()), leader, host.sync, progress,
                                             status, handle.button(kSwitch.label, kSwitch.code),
                                             handle.button(kKeep.label, kKeep.code)});
  *handle.on_button = std::make_shared<const dialog::ButtonCallback>(
      [offer](Ui& u, const dialog::DialogButton& pressed) { return on_sync_button(u, offer, pressed); });
  app::show_over_shell(ui, handle);
}

void restore_in_background(Ui& ui, const HostState& host, Instance profile, std::string reason) {
  // Shared because the hook's task below may still need it when this thread has ended.
  auto poster = std::make_shared<Poster>(ui.waker());
  (void)dori::thread::spawn_detached("", [profile = std::move(profile), sync = host.sync, reason = std::move(reason),
                                          social = host.social, poster] {
    if (!sync) return;
    dori::Status restored;
    {
      // Held for the restore alone and released before the logging and the hook.
      const std::lock_guard lock(sync->lock);
      restored = mod_sync::restore(*sync, profile, {});
    }
    const std::string name = profile.name.value_or("");
    // A failed restore is logged and ends here, without a launch bar update.
    if (!restored) {
      dori_core::log_warn("Couldn't restore party-synced mods of " + name + ": " + restored.error().text());
      return;
    }
    log_info("Party sync ended (" + reason + ") - restored mods of " + name);
    const auto hooks = social ? social->context().hooks : nullptr;
    if (!hooks) return;
    // The update takes two steps: the hook runs the closure later, and that closure posts the real
    // work to the UI thread.
    hooks->run_later([poster] {
      poster->post([](Ui& u) { shell::launch_bar::update(*app::app(), u); },
                   "dori_launcher::screens::social::party_host::refresh_after_restore::{{closure}}");
    });
  });
}

}  // namespace dori_launcher::screens::social::party_host
