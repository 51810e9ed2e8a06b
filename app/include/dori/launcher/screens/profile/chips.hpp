#pragma once
// The Fabric loader chip's popover: the loader builds for the profile's
// Minecraft version (choosing one pins it) and the newest Fabric API
// versions (choosing one installs it into the mods folder), each list
// fetched on a background task behind skeleton placeholders.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/meta.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::chips {

using dori_ui::node::NodeId;

inline constexpr double kPopoverWidth = 320;
inline constexpr double kListHeight = 320;
inline constexpr std::size_t kLoaderRows = 40;
inline constexpr std::size_t kFabricApiRows = 5;

// What a chip's click hands to the popover.
struct ClickContext {
  dori_core::instance::Instance profile;
  std::optional<dori_core::launch::SupportedVersion> support;
  NodeId anchor;
  NodeId chip_label;  // shows the loader version
  NodeId toast_host;
};

// Opens the popover at the chip and starts both fetches; nothing for a
// version without support.
void open_loader_popover(const ClickContext& context, dori_ui::ui::Ui& ui);

// The builds the list offers: only those a pin may name (the start ignores
// any other), at most 40, in the service's order.
std::vector<dori_core::meta::Build> offered_builds(const std::vector<dori_core::meta::Build>& builds);
// Whether two Fabric API versions are the same build: equal before the
// first "+".
bool same_build(std::string_view a, std::string_view b);
// The installed Fabric API version in the mods folder: the text between
// "fabric-api-" and ".jar" of the first such file; nothing without one.
std::optional<std::string> installed_fabric_api(const std::filesystem::path& mods_dir);

// The loader list's completion: rows, or a note without builds.
struct LoaderList {
  NodeId list;
  std::string profile_id;
  std::string current;
  std::string default_version;
  std::uint64_t popup = 0;
  NodeId chip_label;
  NodeId toast_host;
};
void show_loader_builds(dori_ui::ui::Ui& ui, const LoaderList& target,
                        std::optional<std::vector<dori_core::meta::Build>> builds);
void choose_loader(dori_ui::ui::Ui& ui, const LoaderList& target, const std::string& version);

// The Fabric API list's completion.
struct FabricApiList {
  NodeId list;
  std::filesystem::path mods_dir;
  std::optional<std::string> installed;
  std::string mc_version;
  std::uint64_t popup = 0;
  NodeId toast_host;
};
void show_fabric_api_versions(dori_ui::ui::Ui& ui, const FabricApiList& target,
                              std::optional<std::vector<dori_core::modrinth::ProjectVersion>> versions);
void choose_fabric_api(dori_ui::ui::Ui& ui, const FabricApiList& target,
                       const dori_core::modrinth::ProjectVersion& version, bool installed);
// Downloads the version's jar (SHA-1 and size checked, a plain ".jar" name
// only) into the mods folder under the folder's lock, then removes the
// other "fabric-api-*.jar" files. The version number, or the failure text.
dori::Result<std::string> install_fabric_api(const dori_core::Env& env, const std::filesystem::path& mods_dir,
                                             const dori_core::modrinth::ProjectVersion& version);
void fabric_api_installed(dori_ui::ui::Ui& ui, NodeId toast_host, dori::Result<std::string> result);

// One list row: the version text, its pills, then the check mark of the
// current one (or a 16-wide gap).
NodeId version_row(dori_ui::ui::Ui& ui, std::string_view version, bool current, const std::vector<NodeId>& pills);

}  // namespace dori_launcher::screens::instance::chips
