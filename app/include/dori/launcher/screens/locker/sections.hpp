#pragma once
// The Locker's PETS, SHIELD and BADGES sections and the pet thumbnail.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dori/launcher/screens/locker/view.hpp"

namespace dori_launcher::screens::locker::view {

// The pet's picture file in the cosmetics folder's "pets"; none for an id
// that is not one plain file name.
std::optional<std::filesystem::path> pet_picture_path(const std::filesystem::path& data_dir, std::string_view id);
// An ImageView of size x size with rounded corners showing the pet's
// picture, decoded at twice the size off the UI thread and cached; empty
// while it loads and when there is no picture.
NodeId pet_thumb(dori_ui::ui::Ui& ui, std::string_view id, double size);

// The hint under the pets and shields grids.
std::string pet_hint(std::string_view current);
std::string shield_hint(std::string_view current);

NodeId pets_section(dori_ui::ui::Ui& ui, NodeId page);
NodeId shields_section(dori_ui::ui::Ui& ui, NodeId page);
NodeId badges_section(dori_ui::ui::Ui& ui, NodeId page);

}  // namespace dori_launcher::screens::locker::view
