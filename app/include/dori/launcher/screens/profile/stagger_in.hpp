#pragma once
// The staggered entrance of list rows: the first twelve fade in one after
// another, 22 ms apart; later rows, and every row when motion is reduced,
// show at once.

#include <cstddef>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance {

inline constexpr std::size_t kStaggeredRows = 12;
inline constexpr double kStaggerStepMs = 22;

// Fades the node in after 22 ms x its position in the list. UI thread.
void stagger_in(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, std::size_t position);

}  // namespace dori_launcher::screens::instance
