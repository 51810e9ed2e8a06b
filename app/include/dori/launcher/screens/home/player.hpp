#pragma once
// The player's figure on the Home stage: found from the account's skin,
// dressed in the equipped cape, wings and aura, kept while Home is away so
// that coming back shows it again, rebuilt (cross-faded) when the look
// changes. UI thread only unless said otherwise.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/cosmetics/wardrobe.hpp"

namespace dori_launcher::screens::home_player {

using dori_ui::node::NodeId;

// What the stage hands over: its name tag (if any), the figure's holder and
// the stage itself.
struct StageContext {
  std::optional<NodeId> name_tag;
  NodeId holder;
  NodeId stage;
};

// What the home player keeps for the run (one per UI thread).
struct HomePlayer {
  std::string last_key;               // the look of the figure built or kept last
  std::optional<figure::Skin> skin;   // the skin last shown or handed in
  std::optional<NodeId> figure;       // the current figure, on show or not
  std::optional<NodeId> holder;       // the stage's figure holder
  // The cosmetics equipped when the last build read them.
  std::optional<wardrobe::Equipped> equipped;
  bool first_build_started = false;   // only the run's first build waits
};
// This thread's record; a second borrow while one is held is a Fault.
app::BorrowCell<HomePlayer>& player();

// "{hash}:{slim}:{cape}|{wings}|{aura}" for the skin and the equipped
// cosmetics (cape empty when none, wings and aura `None` or `Some("id")`).
std::string look_key(const figure::Skin& skin, const wardrobe::Equipped& equipped);
// The same with the cosmetics files under `data_dir` read: a worker's call.
std::string look_key(const figure::Skin& skin, const std::filesystem::path& data_dir);

// Hands the stage's figure holder to the home player, which shows the
// player's figure in it (the name tag rides along).
void attach(dori_ui::ui::Ui& ui, std::optional<NodeId> name_tag, NodeId holder, NodeId stage);
// Shows the skin's figure on the stage: the kept one when the look is the
// same, else a new build (the first of the run after 700 ms).
void show_skin(dori_ui::ui::Ui& ui, const StageContext& stage, std::optional<figure::Skin> skin);
// Builds the figure on a background task and brings it in with its entrance.
void start_build(dori_ui::ui::Ui& ui, const figure::Skin& skin, const StageContext& stage);
// What a build reads: the equipped cosmetics and the dressing they make.
struct BuiltLook {
  cosmetic_ui::Dressing dressing;
  wardrobe::Equipped equipped;
};
// The build's work: the equipped cape's frames and the wear. Reads files.
BuiltLook build_idle(const dori_core::Env& env);
// The build's completion: the figure takes the holder alone (the previous
// one is freed) and makes its entrance.
void spawn_in(dori_ui::ui::Ui& ui, const cosmetic_ui::Dressing& built, const figure::Skin& skin, const std::string& key,
              const StageContext& stage);
// Rebuilds the figure on show when its look changed; it cross-fades in.
void refresh(dori_ui::ui::Ui& ui);
// The signed-in account changed while the stage stays: fetch its skin anew.
void account_changed(dori_ui::ui::Ui& ui);
// A skin fetched for `account_id`; ignored when that account is no longer
// the signed-in one.
void skin_fetched(const std::string& account_id, dori_ui::ui::Ui& ui, std::optional<figure::Skin> skin);
// The figure while it is in a window, built and carrying its state.
std::optional<NodeId> is_showing(const dori_ui::ui::Ui& ui);
// Takes the figure out of its parent; it stays alive for reuse.
void detach_figure(dori_ui::ui::Ui& ui);
// Once at start-up: a cape's replaced art refreshes the figure (or the page
// on show), several replacements within 50 ms once. The hook may be called
// on any thread.
void install_art_replaced(const app::AppPtr& app, dori_ui::ui::Ui& ui);

// Where the cosmetics data tells that a cape's art was replaced: the hook it
// calls, from any thread, with the cape's id. Empty until one is set.
using ArtReplaced = std::function<void(std::string_view cape_id)>;
ArtReplaced art_replaced_hook();
// Replaces the hook (an empty one removes it).
void set_art_replaced_hook(ArtReplaced hook);

}  // namespace dori_launcher::screens::home_player
