#pragma once
// The SKIN section of the Locker and what its buttons do: copy a player's
// skin, add a PNG, wear or delete a saved skin, and the one copy of the
// signed-in account's own skin. Each action ends with a Locker rebuild; its
// progress and errors show in the section's hint line.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/data/skin_library.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::locker::view {

using dori_ui::node::NodeId;

// The section for the page.
NodeId skins_panel(dori_ui::ui::Ui& ui, NodeId page);
// The tile picture of a saved skin file (the flat front, 64 x 128): none
// when the file is missing, too large, not a picture or of the wrong size.
// Worker threads.
std::optional<dori_ui::image::Image> skin_tile_picture(const std::filesystem::path& file, bool slim);
// The saved skin of that id in the library as last read; none before the
// first read. UI thread.
std::optional<dori_core::data::skin_library::Skin> saved_skin(std::string_view id);
// Forgets the tile pictures made so far (the Locker opened anew).
void forget_skin_pictures();
// "{name}  ·  slim" or "{name}  ·  classic".
std::string skin_title(const dori_core::data::skin_library::Skin& skin);

// The hint line shows the error ("Something went wrong" for an empty one).
void show_skin_error(dori_ui::ui::Ui& ui, NodeId hint, const std::string& error);
// The Locker rebuilt while its page lives.
void refresh_after_skin_change(dori_ui::ui::Ui& ui, NodeId page);

// The actions. `field` is the name field, `slim` the Slim box, `hint` the
// section's hint line, `page` the Locker page.
void copy_player_skin(dori_ui::ui::Ui& ui, NodeId field, NodeId hint, NodeId page);
void add_skin_file(dori_ui::ui::Ui& ui, NodeId slim, NodeId hint, NodeId page);
// The file chooser's answer: nothing chosen does nothing.
void add_chosen_skin(dori_ui::ui::Ui& ui, const std::filesystem::path& file, bool slim, NodeId hint, NodeId page);
void wear_skin(dori_ui::ui::Ui& ui, const dori_core::data::skin_library::Skin& skin, NodeId hint, NodeId page,
               bool worn);
void delete_skin(dori_ui::ui::Ui& ui, const dori_core::data::skin_library::Skin& skin, NodeId hint, NodeId page);
void auto_copy_account_skin(dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& account,
                            NodeId page);

// The name a chosen file is saved under: its last component with a final
// lower-case ".png" taken off (the library names an empty one "Skin").
std::string skin_file_name(const std::filesystem::path& file);

}  // namespace dori_launcher::screens::locker::view
