#pragma once
// The Profiles page's "Start from a modpack" panel: a catalogue search of
// modpacks shown as rows of three, each with an install button.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/modrinth/search.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::library {

using dori_ui::node::NodeId;

// How many icons are fetched at once.
inline constexpr std::size_t kIconThreads = 6;

// "999", "12k", "1.3M": the number inside "{} downloads".
std::string downloads_text(std::int64_t downloads);

// The panel's content below its header; the first search (most downloaded)
// starts at once.
NodeId modpacks(dori_ui::ui::Ui& ui);
// One search: a placeholder, then the hits (a background task).
void search_modpacks(dori_ui::ui::Ui& ui, NodeId grid, NodeId status, const std::string& query);
// The search's completion: the rows, "Nothing found." or "Modrinth can't be
// reached right now.".
void show_modpack_hits(dori_ui::ui::Ui& ui, NodeId grid, NodeId status,
                       std::optional<std::vector<dori_core::modrinth::SearchHit>> hits);
// One row: icon, title, downloads and the install button.
NodeId pack_row(dori_ui::ui::Ui& ui, const dori_core::modrinth::SearchHit& hit);

}  // namespace dori_launcher::screens::library
