#pragma once
// Files dragged from other programs: a drop delivered to the node that takes
// it, and the end of a drag told to every node that listens for it.

#include <cstddef>
#include <filesystem>
#include <vector>

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::event {

// Files dropped at the window's pointer position (its top-left without one):
// to the hit node or its nearest ancestor that takes drops, else the last
// shown node in tree order that does; then the drag ends.
void drop_files(ui::Ui& ui, std::size_t window, std::vector<std::filesystem::path> paths);
// The file drag over the window ended: every shown node of the root's tree
// with a handler for it gets the drag-cancelled event, in tree order.
void end_file_drag(ui::Ui& ui, std::size_t window);

}  // namespace dori_ui::event
