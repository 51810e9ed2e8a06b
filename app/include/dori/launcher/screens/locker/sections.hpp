#pragma once
// The sections of the Locker's kinds, the pet thumbnail and the name
// preview panel that stands in the stage's place for NAME STYLE.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/screens/locker/effects.hpp"
#include "dori/launcher/screens/locker/view.hpp"

namespace dori_launcher::screens::locker::view {

// The pet's picture file in the cosmetics folder's "pets"; none for an id
// that is not one plain file name.
std::optional<std::filesystem::path> pet_picture_path(const std::filesystem::path& data_dir, std::string_view id);
// An ImageView of size x size with rounded corners showing the pet's
// picture, decoded at twice the size off the UI thread and cached; empty
// while it loads and when there is no picture. Whether the file is there is
// asked off the UI thread too, once until forget_pet_pictures.
NodeId pet_thumb(dori_ui::ui::Ui& ui, std::string_view id, double size);
// Forgets what was found of the pet pictures: the next thumbnails look at
// their files again (the Locker opened anew).
void forget_pet_pictures();

// The hint under the pets and shields grids.
std::string pet_hint(std::string_view current);
std::string shield_hint(std::string_view current);

NodeId wings_section(dori_ui::ui::Ui& ui, NodeId page);
NodeId auras_section(dori_ui::ui::Ui& ui, NodeId page);
NodeId emotes_section(dori_ui::ui::Ui& ui, NodeId page);
NodeId kill_fx_section(dori_ui::ui::Ui& ui, NodeId page);
// HEADWEAR with the head flag, BODYWEAR without.
NodeId wear_section(dori_ui::ui::Ui& ui, NodeId page, bool head);
NodeId name_style_section(dori_ui::ui::Ui& ui);
// The player's name in the current style above the head, in chat and in
// the tab list, with the style's status line.
NodeId name_preview_panel(dori_ui::ui::Ui& ui);
// The style source of the previews that follow the editor: a copy of the
// style being edited.
effects::StyleSource current_style_source();

NodeId pets_section(dori_ui::ui::Ui& ui, NodeId page);
NodeId shields_section(dori_ui::ui::Ui& ui, NodeId page);
NodeId badges_section(dori_ui::ui::Ui& ui, NodeId page);

}  // namespace dori_launcher::screens::locker::view
