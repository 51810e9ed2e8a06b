#pragma once
// The import page: the other launchers found on this PC as tiles, a row of
// profile chips for a launcher with several, and the chosen source's detail
// (what comes along, where it goes) that starts the import.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/client_import/source.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::client_import {

using dori_core::data::client_import::Source;
using dori_ui::node::NodeId;

struct Launcher {
  std::string_view name;  // the display name sources carry
  std::string_view key;
  std::string_view letter;
  std::string_view colour;
};

// Table order is the tiles' base order; the first eight always get a tile.
inline constexpr std::size_t kAlwaysShown = 8;
extern const std::array<Launcher, 14> LAUNCHERS;

// The kinds of content that can come along, in tile order.
enum class ChoiceKind : std::uint8_t {
  Settings = 0,
  Servers = 1,
  Mods = 2,
  ModConfigs = 3,
  ResourcePacks = 4,
  ShaderPacks = 5,
  Worlds = 6,
};

// One visit of the page, shared by its handlers (UI thread only).
struct PageState {
  std::vector<Source> sources;
  std::function<void(dori_ui::ui::Ui&, const dori_core::instance::Instance&)> open_profile;
  NodeId container;
  std::optional<Source> selected;
  std::uint64_t generation = 0;
  std::vector<std::pair<ChoiceKind, bool>> choices;
  std::optional<NodeId> choose_card;
  std::optional<NodeId> target_card;
};
using StatePtr = std::shared_ptr<PageState>;

// Builds the page and starts the scan.
void build(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The scan's completion: step card 1 with a tile per launcher.
void show_sources(const app::AppPtr& app, dori_ui::ui::Ui& ui, NodeId container, std::vector<Source> sources);

// The table positions (from 0) in tile order: launchers with sources first,
// each group in table order.
std::vector<std::size_t> launcher_order(const std::vector<Source>& sources);
// A launcher's logo: a circle of its colour with its letter; a name not in
// the table gets a red circle with its first character.
NodeId source_icon(dori_ui::ui::Ui& ui, std::string_view name, double size);
// A numbered card "settings-card" with the title over the content.
NodeId step_card(dori_ui::ui::Ui& ui, std::string_view number, std::string_view title, NodeId content);

// "{name}  ·  {version}  ·  {Loader}  ·  {n} mods": the version when the
// name does not hold it, the loader unless Fabric, the mods when above 0.
std::string chip_text(const Source& source, std::size_t mods);

// The versions a new profile may start on, and the one taken when the
// source's is not among them.
extern const std::array<std::string_view, 9> kVersions;
inline constexpr std::string_view kFallbackVersion = "26.2";
std::string_view preselected_version(const std::optional<std::string>& version);

// Opens the source's detail below step card 1 (cards 2 and 3).
void show_source(const app::AppPtr& app, dori_ui::ui::Ui& ui, const StatePtr& state, Source source);

}  // namespace dori_launcher::screens::client_import
