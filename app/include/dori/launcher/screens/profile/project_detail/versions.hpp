#pragma once
// The Versions tab of the project page: one row per version, as the
// catalogue gave them, each with its own install button. UI thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/modrinth/records.hpp"
#include "dori/launcher/screens/profile/project_detail/project_detail.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance::project_detail {

inline constexpr std::size_t kVersionRows = 60;

// The type dot: "R", "B" or "A" and its class.
struct VersionDot {
  std::string text;
  std::string style_class;
  friend bool operator==(const VersionDot&, const VersionDot&) = default;
};
// Alpha, beta, else release (no type or any other text).
VersionDot version_dot(const std::optional<std::string>& version_type);

// Up to three game versions joined with ", "; four or more as "{first} - {last}".
std::string compatibility_text(const std::optional<std::vector<std::string>>& game_versions);
// "{compatibility}  ·  {loaders}  ·  {age}"; empty parts keep their separators.
std::string detail_text(const dori_core::modrinth::ProjectVersion& version);

// The tab's column: rows for the first 60 versions, or "No compatible
// versions published.".
NodeId versions_column(dori_ui::ui::Ui& ui, const std::vector<dori_core::modrinth::ProjectVersion>& versions,
                       const std::vector<std::string>& installed, const InstallAction& install);

}  // namespace dori_launcher::screens::instance::project_detail
