#pragma once
// The party lobby on Home's stage: up to three other party members stand
// beside the player's own figure, each with a name tag, "LEADER", "READY" or
// "OFFLINE" and the member's figure dressed in their cosmetics. The App's
// party listener keeps it current; party emotes reach the members' figures.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/social/party/members.hpp"
#include "dori/net/http.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::home::party_lobby {

using dori_ui::node::NodeId;

// One shown party member (its `uuid` exactly as the party record gives it).
using LobbyMember = social::party::LobbyMember;

// One per lobby, UI thread only.
struct LobbyState {
  std::vector<LobbyMember> members;                     // the whole list last applied
  std::vector<std::pair<std::string, NodeId>> figures;  // shown members in slot order: (id, holder)
};

// At most this many other members stand on the stage.
inline constexpr std::size_t kShown = 3;
// Slot i stands at factor[i] x spacing from the own figure.
inline constexpr std::array<double, kShown> kSlotFactors{1.0, -1.0, 1.75};

// The spacing of the slots for a stage this wide: 180 before it has a width,
// else (width / 2 - 100) / 1.75 kept within 120..200.
double spacing(std::optional<double> width);
double slot_offset(std::size_t slot, double spacing);

// The demo party of "dori.tourParty": "name:id" entries joined by ",",
// all online, the first one the leader; entries without ":" skipped.
std::vector<LobbyMember> tour_members(std::string_view text);
// Whether the record names this member as its leader.
bool is_leader(const dori_core::Json& party, std::string_view member_id);
// The list now: the tour's, else the current party's.
std::vector<LobbyMember> current_members();

// How a shown member comes onto the stage in a fill.
enum class Arrival {
  Enter,    // a new holder with the entrance
  Keep,     // unchanged: glides to its slot
  Rebuild,  // online or leader changed: rebuilt in place, no entrance
};
struct SlotPlan {
  LobbyMember member;
  std::size_t slot = 0;
  Arrival arrival = Arrival::Enter;
};
// What a fill does with the state and a new list.
struct Plan {
  bool unchanged = false;            // same ids and flags in order: nothing to do
  std::vector<std::string> leavers;  // shown ids no longer shown
  std::vector<SlotPlan> shown;       // the first kShown members in slot order
};
Plan plan(const LobbyState& state, const std::vector<LobbyMember>& next);

// Timings of the stage (ms).
inline constexpr double kLeaveDelayMs = 1500;
inline constexpr double kLeaveFadeMs = 420;
inline constexpr double kLeaveSlideMs = 520;
inline constexpr double kGlideMs = 420;
inline constexpr double kEnterFadeMs = 320;
inline constexpr double kEnterSlideMs = 480;
inline constexpr double kEnterStaggerMs = 80;
inline constexpr double kCachedWaveMs = 500;
inline constexpr double kRevealFadeMs = 360;
inline constexpr double kRevealRiseMs = 520;

// Builds a lobby around the player's stage and gives its root, which takes
// the stage's place. Registers the refresh with the App and the emote
// listener with the social client (removed once the root leaves its window).
NodeId show(dori_ui::ui::Ui& ui, NodeId stage);
// Brings the stage up to the current member list (or the one given).
void fill_model(dori_ui::ui::Ui& ui, NodeId root, NodeId layer, LobbyState& state);
void fill_model(dori_ui::ui::Ui& ui, NodeId root, NodeId layer, LobbyState& state,
                const std::vector<LobbyMember>& members);
// Gives the member layer's first three children the slot offsets for the
// root's width less its sideways shift; only changed values repaint.
void spread(dori_ui::ui::Ui& ui, NodeId root, NodeId layer);
// The same for a lobby root whose sideways shift changed.
void respread(dori_ui::ui::Ui& ui, NodeId root);

// The figure box gets the member's figure (revealed, then one wave) or,
// with none, the member's 96 px head. A gone box is left alone.
void place_figure(dori_ui::ui::Ui& ui, NodeId box, const LobbyMember& member, std::optional<NodeId> figure);
// Same as `place_figure` with the figure: the look-up's reveal.
void reveal_member(dori_ui::ui::Ui& ui, NodeId box, const LobbyMember& member, NodeId figure);
// The member's live figure of an earlier fill.
std::optional<NodeId> cached_figure(const dori_ui::ui::Ui& ui, std::string_view member_id);
// Waves the figure unless the member waved since appearing.
void wave_once(dori_ui::ui::Ui& ui, std::string_view member_id, NodeId figure);
// The live figures whose member id matches without "-" and case.
std::vector<NodeId> figures_of(const dori_ui::ui::Ui& ui, std::string_view member_id);
// Plays the emote on the sender's figures: the emote listener's UI step.
void play_party_emote(dori_ui::ui::Ui& ui, std::string_view from, std::string_view emote);
// The longest emote name a party emote may carry (bytes).
inline constexpr std::size_t kLongestEmoteName = 64;
// The listener's own step: "party_emote" with text "from" and a "name" of
// at most kLongestEmoteName bytes gives the two; anything else none.
std::optional<std::pair<std::string, std::string>> emote_of(std::string_view kind, const dori_core::Json& payload);
// Registers the emote listener of the lobby; its id, for the removal.
std::uint64_t listen_for_emotes(dori_ui::ui::Ui& ui, NodeId lobby);

// ---- The member look-up ------------------------------------------------

// What of a member's worn cosmetics the wardrobe knows: the wings and aura
// it has, and the catalogue's cape with the source of its picture.
struct KnownCosmetics {
  std::optional<std::string> wings, aura, cape, cape_source;
};
// What the figure task fetched: the skin, the member's cosmetics entry and
// what of it the wardrobe knows.
struct MemberLook {
  std::optional<figure::Skin> skin;
  std::optional<dori_core::Json> cosmetics;
  KnownCosmetics known;
};
// The worn "capeId", "wingsId" and "auraId" of the entry that the wardrobe
// knows. Reads files: the figure task's work.
KnownCosmetics known_cosmetics(const dori_core::Env& env, const std::optional<dori_core::Json>& cosmetics);
// Where the look-up gets its parts; tests put their own in.
struct MemberSources {
  std::function<std::optional<figure::Skin>(const std::string&)> skin;
  std::function<std::optional<dori_core::Json>(const std::string&)> cosmetics;
  std::function<void()> wait_before_retry;  // 2 s on the process clock
};
// Skins from the session server (the lobby's skin cache), cosmetics from
// the service of `data_dir` on the shared agent.
MemberSources live_sources(std::filesystem::path data_dir, dori_net::http::Agent agent);
// The figure task's work: skin (asked again once after 2 s when none came)
// while the cosmetics come on a second thread. Blocks.
MemberLook fetch_member(const std::string& member_id, const MemberSources& sources);
// The member's entry of "{base}/v1/cosmetics/of": a GET with the JSON body
// {"uuids":[id],"includeOnline":true}; none on any failure. Blocks.
std::optional<dori_core::Json> cosmetics_of(const dori_net::http::Agent& agent, const std::string& base,
                                            const std::string& member_id);
// The figure task's done step: dresses the member's figure in what was found
// (the cape picture loaded once per key) and places it.
void build_other(dori_ui::ui::Ui& ui, NodeId box, const LobbyMember& member, MemberLook look);
// Starts the figure task of a member. The sources default to the live ones.
void start_figure_task(dori_ui::ui::Ui& ui, NodeId box, const LobbyMember& member);
void set_sources(std::optional<MemberSources> sources);

}  // namespace dori_launcher::screens::home::party_lobby
