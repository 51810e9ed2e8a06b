#pragma once
// Switching a member's profile to the party leader's mods and back: the
// offer dialog with its progress and outcome, and the automatic restore
// when the party ends or the leader stops sharing. The file work itself is
// the party mod sync's (sync_profile, restore), under its lock.

#include <memory>
#include <optional>
#include <string>

#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/social/party_host/host.hpp"
#include "dori/result.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::social::party_host {

// "Use the leader's mods?" for the profile.
void ask_to_sync(dori_ui::ui::Ui& ui, const HostState& host, const dori_core::instance::Instance& profile,
                 const std::string& leader, const std::optional<dori_core::Json>& list);

// The offer's question.
std::string offer_text(const dori_core::instance::Instance& profile, const std::string& leader,
                       const std::optional<dori_core::Json>& list);
// "Done - {} mods installed." or the list of mods to ask the leader for.
std::string outcome_text(const dori_net::party::mod_sync::Applied& applied, const std::string& leader);

// The restore of a profile whose party ended, on a thread of its own; the
// launch bar follows.
void restore_in_background(dori_ui::ui::Ui& ui, const HostState& host, dori_core::instance::Instance profile,
                           std::string reason);

}  // namespace dori_launcher::screens::social::party_host
