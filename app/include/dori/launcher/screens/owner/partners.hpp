#pragma once
// The partner servers that Discover shows first: the list loaded from the
// service, edited row by row and saved whole.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::owner::partners {

using dori_ui::node::NodeId;

// One partner server being edited: its id from the service (none for a row
// added here) and its five inputs, which hold the texts.
struct PartnerRow {
  std::optional<std::string> id;
  NodeId name;
  NodeId address;
  NodeId description;
  NodeId versions;
  NodeId accent;
};
// The rows in their order on screen, which is the order sent.
using PartnerList = std::shared_ptr<std::vector<PartnerRow>>;
// The rows' renderer once the section has set it.
using RenderSlot = std::shared_ptr<std::function<void(dori_ui::ui::Ui&)>>;

enum class RowAction { Up, Down, Remove };

// A row of five inputs holding the texts, not yet placed; an empty id is
// none.
PartnerRow new_row(dori_ui::ui::Ui& ui, std::string_view id, std::string_view name, std::string_view address,
                   std::string_view description, std::string_view versions, std::string_view accent);
// Rebuilds the rows container from the list, keeping the inputs (and what
// was typed into them) of the rows still listed.
void render_rows(dori_ui::ui::Ui& ui, const RenderSlot& slot, const PartnerList& list, NodeId rows);
// "↑", "↓" and "Remove" of the row at `index`.
void row_action(dori_ui::ui::Ui& ui, const PartnerList& list, const RenderSlot& slot, std::size_t index,
                RowAction action);
// "Add partner server".
void add_row(dori_ui::ui::Ui& ui, const PartnerList& list, const RenderSlot& slot);
// "Save": the whole list, the button held until its answer.
void save(dori_ui::ui::Ui& ui, const PartnerList& list, NodeId status, NodeId button);
// "Saved - 3 partner servers in Discover".
std::string saved_text(std::size_t count);
// Loads the service's list after the rows there are.
void load(dori_ui::ui::Ui& ui, const PartnerList& list, const RenderSlot& slot, NodeId status);

}  // namespace dori_launcher::screens::owner::partners
