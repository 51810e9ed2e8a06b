#pragma once
// What the News page's views share: the size marker, the sentence for a
// service that cannot be asked and the failure shown at the end of a row
// of buttons.

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::view {

// A minimum or maximum size that is the preferred one.
inline constexpr double kUsePref = -std::numeric_limits<double>::infinity();
inline constexpr const char* kUnreachable = "Couldn't reach the Dori server";

// The one label a row keeps for its failure, made when the first one comes.
using FailureNote = std::shared_ptr<std::optional<dori_ui::node::NodeId>>;
// Shows the failure ("Something went wrong" for an empty text) at the end
// of the row, in its note; a row gone takes nothing.
void show_failure(dori_ui::ui::Ui& ui, dori_ui::node::NodeId row, const FailureNote& note, const std::string& text);

}  // namespace dori_launcher::screens::news::view
