#include "dori/launcher/screens/social/party/voice_card.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../friends/parts.hpp"
#include "dori/clock.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/settings/controls.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/screens/social/party/members.hpp"
#include "dori/launcher/screens/social/party/mod_list.hpp"
#include "dori/launcher/voice/audio.hpp"
#include "dori/launcher/voice/change.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pieces.hpp"

namespace dori_launcher::screens::social::party {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
using namespace friends::parts;

constexpr const char* kVoiceNote =
    "In the launcher you hear the whole party (2D). Reports can include the last 60 seconds of party voice.";

NodeId voice_toggle(Ui& ui, const std::shared_ptr<voice::VoiceShared>& shared, const char* text, bool on,
                    VoiceSetting setting) {
  const NodeId box = ui.check_box(text);
  ui.set_selected(box, on);
  on_action(ui, box, [shared, box, setting](Ui& u) { set_voice_setting(shared, setting, widgets::is_selected(u, box)); });
  return box;
}

// "System default" and the listed names, the current device chosen.
void fill_combo(Ui& ui, NodeId combo, const std::vector<std::string>& listed, const std::optional<std::string>& current) {
  if (!ui.live(combo)) return;
  std::vector<std::string> names{kSystemDefault};
  names.insert(names.end(), listed.begin(), listed.end());
  ui.set_items(combo, names);
  ui.set_combo_value(combo, current.value_or(kSystemDefault));
}

// The newest voice card's combos, once the names are listed.
void fill_device_combos(Ui& ui, const PartyView::DeviceNames& devices, const voice::VoiceConfig& config) {
  if (devices.speakers) fill_combo(ui, devices.speaker_combo, *devices.speakers, config.output_device);
  if (devices.microphones) fill_combo(ui, devices.microphone_combo, *devices.microphones, config.input_device);
}

// Lists the speakers and microphones on a worker, once for the section:
// the column's rebuilds reuse the names.
void list_devices(Ui& ui, const ViewPtr& view, const std::shared_ptr<voice::VoiceShared>& shared) {
  if (std::exchange(view->devices.asked, true)) return;
  using Names = std::pair<std::vector<std::string>, std::vector<std::string>>;
  widgets::background(
      ui,
      [audio = shared->audio] {
        return Names{voice::device_names(audio, voice::Direction::Output),
                     voice::device_names(audio, voice::Direction::Input)};
      },
      [weak = std::weak_ptr<PartyView>(view), shared](Ui& u, Names names) {
        const ViewPtr live = weak.lock();
        if (!live) return;
        live->devices.speakers = std::move(names.first);
        live->devices.microphones = std::move(names.second);
        fill_device_combos(u, live->devices, voice::config_snapshot(*shared));
      });
}

NodeId device_column(Ui& ui, const ViewPtr& view, const std::shared_ptr<voice::VoiceShared>& shared, Device device,
                     const std::optional<std::string>& current) {
  const bool microphone = device == Device::Microphone;
  const NodeId combo = ui.combo_box({kSystemDefault});
  ui.set_pref_width(combo, 170);
  ui.set_min_width(combo, 0);
  ui.set_combo_value(combo, current.value_or(kSystemDefault));
  (microphone ? view->devices.microphone_combo : view->devices.speaker_combo) = combo;
  on_action(ui, combo, [shared, combo, device](Ui& u) {
    const auto value = u.combo_value(combo);
    if (value) set_device(shared, device, *value);
  });
  const NodeId column =
      ui.vbox({label(ui, {"settings-row-hint"}, microphone ? "Microphone" : "Speakers"), combo}, 2);
  ui.set_hgrow(column, kAlways);
  return column;
}

using CardFacts = PartyView::CardFacts;

// A launch setting's box as the facts have it; until they are read it
// shows off and takes no click, so no click saves a value it never read.
NodeId launch_setting(Ui& ui, const ViewPtr& view, const char* text, std::optional<bool> CardFacts::*fact,
                      bool dori_core::settings::Settings::*field) {
  const NodeId box = ui.check_box(text);
  const std::optional<bool> on = view->card_facts.*fact;
  ui.set_selected(box, on.value_or(false));
  ui.set_disable(box, !on.has_value());
  on_action(ui, box, [view, box, fact, field](Ui& u) {
    settings::setting_toggle(u, box, field);
    view->card_facts.*fact = widgets::is_selected(u, box);
  });
  return box;
}

// The card's parts below its title.
std::vector<NodeId> settings_parts(Ui& ui, const ViewPtr& view, const std::optional<Json>& shared, bool leader,
                                   const std::optional<dori_core::instance::Instance>& target) {
  if (leader) {
    const NodeId share = ui.check_box("Everyone uses my mods");
    ui.set_selected(share, shared.has_value());
    on_action(ui, share, [view, share](Ui& u) { build_sync(u, view, share); });
    return {share, wrapped_label(ui, {"settings-row-hint"}, sharing_hint(shared, true)),
            launch_setting(ui, view, "Launch together - when I press Play, everyone launches",
                           &CardFacts::launch_together, &dori_core::settings::Settings::party_launch_together)};
  }
  std::vector<NodeId> parts{wrapped_label(ui, {"settings-row-hint"}, sharing_hint(shared, false))};
  if (target && view->card_facts.synced) {
    const NodeId restore = button(ui, "Restore my own mods", {"glass-button"});
    on_action(ui, restore, [view, restore, profile = *target](Ui& u) { restore_mods(u, view, restore, profile); });
    parts.push_back(restore);
  }
  parts.push_back(launch_setting(ui, view, "Launch when the leader launches", &CardFacts::follow_launches,
                                 &dori_core::settings::Settings::party_follow_launches));
  return parts;
}

NodeId settings_card(Ui& ui, const ViewPtr& view, const Json& party, bool leader) {
  const NodeId card = ui.vbox({label(ui, {"settings-card-title"}, leader ? "Leader tools" : "Party settings")}, 8);
  ui.add_class(card, "settings-card");
  const Json* sync = pieces::object(party, "sync");
  const std::optional<Json> shared = sync ? std::optional<Json>(*sync) : std::nullopt;
  const app::AppPtr app = app::app();
  std::optional<dori_core::instance::Instance> target;
  if (!leader) {
    if (const auto selected = app->state().borrow()->selected_target) target = selected->profile;
  }
  for (const NodeId part : settings_parts(ui, view, shared, leader, target)) ui.insert_child(card, Ui::kEnd, part);
  // The settings file and the profile's folder are read on a worker; the
  // card is filled again when they changed since the last read.
  widgets::background(
      ui,
      [data_dir = app->env().data_dir, target] {
        const dori_core::settings::Settings settings = dori_core::settings::Settings::load(data_dir);
        return CardFacts{settings.party_launch_together, settings.party_follow_launches,
                         target && dori_net::party::mod_sync::is_synced(data_dir, *target)};
      },
      [weak = std::weak_ptr<PartyView>(view), card, shared, leader, target](Ui& u, CardFacts facts) {
        const ViewPtr live = weak.lock();
        if (!live || live->card_facts == facts) return;
        live->card_facts = facts;
        // The parts below the title are built anew, between the title and
        // the card's inner layers (its glass, made once the card was shown),
        // which stay.
        const std::vector<NodeId> shown = u.children(card);
        if (shown.empty()) return;
        for (std::size_t i = 1; i < shown.size(); ++i) u.destroy(shown[i]);
        std::uint64_t at = 1;
        for (const NodeId part : settings_parts(u, live, shared, leader, target)) u.insert_child(card, at++, part);
      });
  return card;
}

}  // namespace

void set_voice_setting(const std::shared_ptr<voice::VoiceShared>& shared, VoiceSetting setting, bool on) {
  voice::change_config(shared, [setting, on](voice::VoiceConfig& c) {
    switch (setting) {
      case VoiceSetting::Enabled:
        c.enabled = on;
        break;
      case VoiceSetting::Muted:
        c.muted = on;
        break;
      case VoiceSetting::Deafened:
        c.deafened = on;
        break;
    }
  });
}

void set_device(const std::shared_ptr<voice::VoiceShared>& shared, Device device, const std::string& value) {
  if (!shared) return;
  std::optional<std::string> name;
  if (value != kSystemDefault) name = value;
  voice::change_config(shared, [device, name](voice::VoiceConfig& c) {
    (device == Device::Microphone ? c.input_device : c.output_device) = name;
  });
}

std::string sharing_hint(const std::optional<Json>& sync, bool leader) {
  if (!sync) {
    return leader ? "Members get asked to switch their profile to your mods until the party ends."
                  : "The leader isn't sharing their mods.";
  }
  const std::string profile = friends::player_name(pieces::text(*sync, "profile"));
  if (!leader) return "The leader shares \"" + profile + "\" - your launcher asks before switching your mods.";
  const Json* mods = pieces::array(*sync, "mods");
  return "Sharing \"" + profile + "\" (" + std::to_string(mods ? mods->size() : 0) + " mods, " +
         friends::player_name(pieces::text(*sync, "mcVersion")) + ")";
}

NodeId voice_box(Ui& ui, const ViewPtr& view, const std::shared_ptr<voice::VoiceShared>& shared) {
  ui.detach(view->voice_line);
  const NodeId box = ui.vbox({label(ui, {"settings-card-title"}, "Voice chat"), view->voice_line}, 6);
  if (!shared) return box;
  const voice::VoiceConfig config = voice::config_snapshot(*shared);
  const NodeId toggles = ui.hbox({voice_toggle(ui, shared, "Voice chat", config.enabled, VoiceSetting::Enabled),
                                  voice_toggle(ui, shared, "Mute microphone", config.muted, VoiceSetting::Muted),
                                  voice_toggle(ui, shared, "Deafen", config.deafened, VoiceSetting::Deafened)},
                                 14);
  const NodeId devices = ui.hbox({device_column(ui, view, shared, Device::Speakers, config.output_device),
                                  device_column(ui, view, shared, Device::Microphone, config.input_device)},
                                 10);
  fill_device_combos(ui, view->devices, config);
  list_devices(ui, view, shared);
  for (const NodeId part : {toggles, devices, wrapped_label(ui, {"settings-row-hint"}, kVoiceNote)}) {
    ui.insert_child(box, Ui::kEnd, part);
  }
  ui.add_class(box, "settings-row");
  return box;
}

NodeId voice_card(Ui& ui, const ViewPtr& view, const Json& party) {
  const std::shared_ptr<dori_net::social::Social> social = social_client();
  const bool leader = social && dori_net::social::party::is_leader(*social);
  const std::string self = pieces::self_id(social.get());

  const NodeId root = ui.vbox({label(ui, {"settings-card-title"}, "Members"), voice_box(ui, view, voice::current())}, 8);
  ui.set_pref_width(root, 340);
  ui.set_min_width(root, 300);
  for (const auto& [key, invited] : {std::pair{"members", false}, std::pair{"invited", true}}) {
    const Json* list = pieces::array(party, key);
    if (!list) continue;
    for (const Json& member : *list) {
      ui.insert_child(root, Ui::kEnd, member_row(ui, view, member, leader, self, invited));
    }
  }
  ui.insert_child(root, Ui::kEnd, invite_picker(ui, view, &party));
  ui.insert_child(root, Ui::kEnd, settings_card(ui, view, party, leader));

  const NodeId pane = ui.scroll_pane(root);
  ui.add_class(pane, "scroll-pane");
  ui.set_fit_to_width(pane);
  ui.set_hbar_policy(pane);
  ui.set_pref_width(pane, 360);
  ui.set_min_width(pane, 320);
  return pane;
}

}  // namespace dori_launcher::screens::social::party
