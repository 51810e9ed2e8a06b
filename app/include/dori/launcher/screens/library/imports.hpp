#pragma once
// The Profiles page's "Bring your setup" panel: the other launchers found on
// this computer, one row per launcher with its count of setups.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/client_import/source.hpp"
#include "dori/core/env.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::library {

using dori_ui::node::NodeId;

// Where the panel gets its sources and the launchers' logos: the scan of
// other launchers and the import's logos; tests put their own in.
struct ImportSeam {
  std::function<std::vector<dori_core::data::client_import::Source>(const dori_core::Env&)> scan;
  std::function<NodeId(dori_ui::ui::Ui&, const std::string& launcher, double size)> icon;
};
ImportSeam& import_seam();

// The launchers of the sources in the order first found, each with its count.
std::vector<std::pair<std::string, std::size_t>> group_sources(
    const std::vector<dori_core::data::client_import::Source>& sources);
// "1 setup found", else "{} setups found".
std::string setups_text(std::size_t count);

// The panel's content below its header: a placeholder until the scan (one
// background task) answers.
NodeId imports(dori_ui::ui::Ui& ui);
// The scan's completion: rows, or the note that nothing was found.
void show_sources(dori_ui::ui::Ui& ui, NodeId list,
                  const std::vector<dori_core::data::client_import::Source>& sources);

}  // namespace dori_launcher::screens::library
