#pragma once
// The profile dialog: one modal dialog that creates a profile ("New
// Profile") or edits one ("Edit Profile") - its name, its Minecraft version
// from the version tiles and its icon (ten built-in ones or a PNG).

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance_edit {

using dori_ui::node::NodeId;

// The built-in icons in tile order; "diamond" is the default.
inline constexpr std::array<std::string_view, 10> kBuiltinIcons = {
    "diamond", "sword", "shield", "star", "potion", "compass", "book", "flame", "anvil", "skull"};
inline constexpr const char* kNewestVersion = "26.3";

// One icon tile and the icon it stands for.
struct IconTile {
  NodeId node;
  dori_core::instance::Icon icon;
};

// What the dialog hands to its completion once the player confirms.
struct FormValues {
  std::string name;  // trimmed, may be empty
  std::string mc_version;
  dori_core::instance::Icon icon;
};

using Completion = std::function<void(dori_ui::ui::Ui&, const FormValues&)>;
// The file a custom icon was chosen from; empty until the chooser gives one.
using CustomIconCell = std::shared_ptr<std::optional<std::filesystem::path>>;

// "Create profile" for a blank initial name, else "Save".
std::string confirm_text(std::string_view initial_name);
// The scroll area's height limit: 850 in the scripted mode or without a
// window, else the window's height minus 230, at least 260.
double scroll_limit(bool scripted, std::optional<double> window_height);

// The dialog built and not shown, with the nodes its tests look at.
struct Form {
  dori_ui::dialog::DialogHandle dialog;
  NodeId name_field;
  NodeId confirm;
  NodeId scroll;
  std::shared_ptr<std::vector<IconTile>> tiles;
  CustomIconCell custom;
};
Form build(dori_ui::ui::Ui& ui, std::string_view title, std::string_view initial_name,
           std::string_view initial_version, const std::optional<dori_core::instance::Icon>& initial_icon,
           Completion completion);
// Builds the dialog and shows it over the shell; the completion runs at most
// once, when the player confirms.
void show(dori_ui::ui::Ui& ui, std::string_view title, std::string_view initial_name, std::string_view initial_version,
          const std::optional<dori_core::instance::Icon>& initial_icon, Completion completion);

// "New Profile": no name, the newest version, the "diamond" icon.
void create_new(dori_ui::ui::Ui& ui);
// "Edit Profile" for the profile.
void edit(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile);

// The create step: the new profile (made on a worker) with its icon and
// loader jars, made the Play target, then Home.
void create_profile(dori_ui::ui::Ui& ui, const FormValues& values);
// The save step: the stored record (read again by id, on the profile
// records' writer) with the new name, version and icon; its icon and loader
// jars; then Home.
void save_profile(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& held, const FormValues& values);

// Brings the profile's icon.png in line with the icon: a custom picture's
// file copied in (a regular file of at most 8 MiB), a built-in icon's file
// removed. On the profile records' writer; "Couldn't save icon" tells a
// failure. `then` runs on the UI thread after the write (at once without
// one): what reads the Play data again reads the new icon.
void apply_icon(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, const FormValues& values,
                std::function<void(dori_ui::ui::Ui&)> then);
// The work of it; the failure text, if any. Blocking.
std::optional<std::string> write_icon(const std::filesystem::path& data_root, const std::string& profile_id,
                                      const dori_core::instance::Icon& icon);

// The custom tile's click: the PNG chooser; a chosen file fills the cell and
// keeps the tile selected, a cancel without an earlier file deselects it.
void choose_custom_icon(dori_ui::ui::Ui& ui, const CustomIconCell& cell, NodeId custom_tile);

}  // namespace dori_launcher::screens::instance_edit
