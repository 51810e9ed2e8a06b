#pragma once
// The party section's record: what its pieces share and what survives a
// rebuild of the column. It hangs on the section's root node as typed node
// data, so it goes with the root; closures keep the root's handle (or the
// record itself) and look it up again. UI thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/widgets/field_draft.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::social::party {

using dori_ui::node::NodeId;

// The layout callback of the current column; none outside a party.
using Relayout = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>>;

// A member row's voice ring and the colour it glows in.
struct VoiceRing {
  NodeId ring;
  std::string colour;
};
// By normalized player id.
using RingMap = std::unordered_map<std::string, VoiceRing>;

struct PartyView {
  NodeId root;         // the section's column, filled by every rebuild
  NodeId status_line;  // the outcome of the last party action; moved into each new column
  NodeId voice_line;   // the one-line voice status; moved into each new voice card
  app::BorrowCell<Relayout> relayout;
  app::BorrowCell<RingMap> voice_rings;
  std::set<std::string> speaking;  // normalized ids, as the voice poll last reported them
  // The speakers and microphones, listed once for the section: the names
  // once listed, and the newest voice card's combos they fill.
  struct DeviceNames {
    bool asked = false;
    std::optional<std::vector<std::string>> speakers;
    std::optional<std::vector<std::string>> microphones;
    NodeId speaker_combo;
    NodeId microphone_combo;
  };
  DeviceNames devices;
  // The party chat's field as the player left it, kept across the rebuilds
  // of the column: the typed text, its selection and whether it had the focus.
  widgets::FieldDraft chat_draft;
  NodeId chat_field;  // the current column's chat field; none outside a party
  NodeId invite_picker;  // the current column's "Invite friends" block, if it has one
  // What a worker read last for the settings card: the launch settings (none
  // before the first read) and whether the chosen profile runs the leader's
  // mods. A new card shows these until its own read lands.
  struct CardFacts {
    std::optional<bool> launch_together;
    std::optional<bool> follow_launches;
    bool synced = false;
    friend bool operator==(const CardFacts&, const CardFacts&) = default;
  };
  CardFacts card_facts;
  // The section's voice poll runs while this is set; the record's end
  // clears it, so the poll never outlives the section's window.
  std::shared_ptr<std::atomic<bool>> poll_alive = std::make_shared<std::atomic<bool>>(true);

  PartyView() = default;
  ~PartyView() { poll_alive->store(false); }
  PartyView(const PartyView&) = delete;
  PartyView& operator=(const PartyView&) = delete;
};

using ViewPtr = std::shared_ptr<PartyView>;

// The record on the section root; none for a stale node or another node.
ViewPtr view_of(const dori_ui::ui::Ui& ui, NodeId root);

// The id with every "-" removed and ASCII letters lower-cased: the key under
// which rings and speaking members meet.
std::string normalized_id(std::string_view id);

}  // namespace dori_launcher::screens::social::party
