#pragma once
// The Locker's preview stage: the framed picture at the head of the page
// body with the player in 3-D wearing the current look (or the showcase of
// the open kind), its name tag, synced pill, caption row and "Full look"
// switch; the 3-D viewers it hosts, the four viewers kept across rebuilds
// and the join of a viewer's parts. UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/skin_library.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/ui/skin3d/viewer.hpp"

namespace dori_launcher::screens::locker::view {

// ---- The stage ---------------------------------------------------------------

// The colour the stage glows in when the kind's item gives none, and the
// text of its second segment button.
std::string_view fallback_accent(std::uint8_t kind);
std::string_view second_segment_text(std::uint8_t kind);
// Whether a signed-in stage shows the "Full look" switch for the kind
// (EMOTES, KILL EFFECT, PETS and SHIELD keep their own showcase).
bool has_segment_bar(std::uint8_t kind);
// The accent of the item the stage shows for the kind: the pick's record
// colour, else the fallback.
std::string stage_accent(std::uint8_t kind);
// The width of the styled name in the name tag for a measured text width.
double name_tag_width(double measured);
// Starts a player figure placed in the viewer host under the name tag at its
// tallest while the stage shows one (someone is signed in), so that the tag
// never covers the figure.
void below_name_tag(dori_ui::ui::Ui& ui, NodeId figure);
// The synced pill shows only on a stage wider than this.
inline constexpr double kPillWidth = 560;

// Builds the stage for the selected kind; `page` is rebuilt by its switch.
NodeId stage(dori_ui::ui::Ui& ui, NodeId page);
// Strips the store's look from one of its stages so the Locker's shows.
void plain_stage(dori_ui::ui::Ui& ui, NodeId node);
// The skin library's first skin of that id, a copy.
std::optional<dori_core::data::skin_library::Skin> library_skin(const dori_core::Env& env, std::string_view id);

// ---- Viewers -----------------------------------------------------------------

// Two breathing blocks, a head over a body, while a figure loads.
NodeId loading_figure(dori_ui::ui::Ui& ui);
// A figure for the host, built on a worker (after `prepare`, when given)
// and wanted while the host still shows only `placeholder`: a look changed
// meanwhile has a build of its own. A skin built before without a cloak or
// a step before comes at once.
stage_figure::FigureOrder figure_order(const figure::Skin& skin, NodeId host, NodeId placeholder,
                                       stage_figure::CapeFrames cape = nullptr, std::function<void()> prepare = nullptr);

// The signed-in player's own figure at the yaw, behind skeletons until the
// skin is at hand.
void skin_viewer(dori_ui::ui::Ui& ui, NodeId host, double yaw);
// The picked wings as a still picture, then on the player seen from behind,
// with the motion bar in the caption row.
void wings_stage(dori_ui::ui::Ui& ui, NodeId host, NodeId caption);
// The picked kill effect's card, or the skull panel when it is not listed;
// the card on show is the page state's `kill_fx_card_node`.
void kill_fx_stage(dori_ui::ui::Ui& ui, NodeId host);
inline constexpr double kKillFxCardWidth = 340;
inline constexpr double kKillFxCardHeight = 420;
// Where a kill effect of that anchor and extent sits in the card (the card
// places it so at its height of 420).
struct CardPlacement {
  double scale = 0;
  double offset = 0;
};
CardPlacement card_placement(double anchor, double extent);

// The whole look, kept by its key; `bar_host` gets the motion bar when
// wings are worn.
void outfit_viewer(dori_ui::ui::Ui& ui, NodeId host, NodeId bar_host);
// The wings' six motions ("Idle" ... "Swim").
NodeId segment_bar(dori_ui::ui::Ui& ui);
// The equipped cloak on the player, its back to the user.
void cape_viewer(dori_ui::ui::Ui& ui, NodeId host);

// A glove or boot effect worn now and its tint (0xRRGGBB, 0xFFFFFFFF none).
using LimbEffect = std::pair<std::string, std::uint32_t>;
// The wrist's then the ankle's effect. Reads the wear settings.
std::vector<LimbEffect> worn_limb_effects(const dori_core::Env& env);

// What an outfit looks like, as the text its kept viewer is found by.
struct OutfitKey {
  std::optional<std::string> cloak, wings, aura;
  std::vector<LimbEffect> effects;
  std::string skin_stem;  // the previewed library skin's picture, or empty
  std::string account;    // the signed-in player's UUID, or empty
};
std::string outfit_key(const OutfitKey& look);
std::string cape_key(const std::optional<std::string>& cloak, std::string_view account);

// ---- Kept viewers and the parts join ------------------------------------------

inline constexpr std::size_t kKeptViewers = 4;

// Shows the kept viewer of the key in the host (moved to the newest
// place); false when none is kept or its node is gone.
bool reuse_viewer(dori_ui::ui::Ui& ui, NodeId host, const std::string& key);
// Makes the node the host's only content; kept viewers in it survive.
void show_viewer(dori_ui::ui::Ui& ui, NodeId host, NodeId node);
// Keeps a new viewer with the live wings and aura of this moment; the
// oldest of five goes, destroyed unless it is on show.
void remember_viewer(dori_ui::ui::Ui& ui, const std::string& key, NodeId node);
// Fades a new viewer in over 200 ms unless motion is reduced.
void fade_in_viewer(dori_ui::ui::Ui& ui, NodeId node);

// The parts a viewer is built from, as they arrive in any order. The build
// step builds once all it needs is known, so the last arrival builds.
struct ViewerParts {
  using FrameList = cosmetic_ui::FrameList;
  using Step = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>>;
  using Cell = std::shared_ptr<ViewerParts>;

  std::optional<std::optional<FrameList>> cape;     // known: none or frames
  std::optional<std::optional<figure::Skin>> skin;  // known: none or a skin
  bool wings_ready = false;

  static void set_cape(const Cell& parts, const Step& build, dori_ui::ui::Ui& ui, std::optional<FrameList> frames);
  static void set_skin(const Cell& parts, const Step& build, dori_ui::ui::Ui& ui, std::optional<figure::Skin> skin);
  static void set_wings_ready(const Cell& parts, const Step& build, dori_ui::ui::Ui& ui);
};

}  // namespace dori_launcher::screens::locker::view
