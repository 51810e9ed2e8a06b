#pragma once
// The player's figure on the Home stage: found from the account's skin,
// dressed in the equipped cape, wings and aura, kept while Home is away so
// that coming back shows it again, rebuilt (cross-faded) when the look
// changes. UI thread only unless said otherwise.

#include <filesystem>
#include <optional>
#include <string>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/figure_maker.hpp"

namespace dori_launcher::screens::home_player {

using dori_ui::node::NodeId;

// What the stage hands over: its name tag (if any), the figure's holder and
// the stage itself.
struct StageContext {
  std::optional<NodeId> name_tag;
  NodeId holder;
  NodeId stage;
};

// "{hash}:{slim}:{cape}|{wings}|{aura}" for the skin and the equipped
// cosmetics (cape empty when none, wings and aura `None` or `Some("id")`).
// Reads the cosmetics files under `data_dir`.
std::string look_key(const figure::Skin& skin, const std::filesystem::path& data_dir);

// Hands the stage's figure holder to the home player, which shows the
// player's figure in it (the name tag rides along).
void attach(dori_ui::ui::Ui& ui, std::optional<NodeId> name_tag, NodeId holder, NodeId stage);
// Shows the skin's figure on the stage: the kept one when the look is the
// same, else a new build (the first of the run after 700 ms).
void show_skin(dori_ui::ui::Ui& ui, const StageContext& stage, std::optional<figure::Skin> skin);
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

}  // namespace dori_launcher::screens::home_player
