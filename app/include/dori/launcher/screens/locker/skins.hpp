#pragma once
// The SKIN section of the Locker and what its buttons do: copy a player's
// skin, add a PNG, wear or delete a saved skin, and the one copy of the
// signed-in account's own skin. Each action ends with a Locker rebuild; its
// progress and errors show in the section's hint line.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/skin3d/viewer.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::locker::view {

using dori_ui::node::NodeId;

// The section for the page.
NodeId skins_panel(dori_ui::ui::Ui& ui, NodeId page);
// The tile picture of a saved skin file (the flat front, 64 x 128): none
// when the file is missing, a link, no regular file, too large, not a
// picture or of the wrong size. Worker threads.
std::optional<dori_ui::image::Image> skin_tile_picture(const std::filesystem::path& file, bool slim);
// The saved skin of that id in the library as last read; none before the
// first read. UI thread.
std::optional<dori_core::data::skin_library::Skin> saved_skin(std::string_view id);
// The Locker opened anew: the stage's skin is read again and the library
// read starts at once, off the UI thread; the tile pictures made before
// stay while their files keep their version.
void skins_opened(dori_ui::ui::Ui& ui);
// Forgets the tile pictures and the stage's skin; the next section build
// reads the library again.
void forget_skin_pictures();
// How many tile pictures were handed to the picture thread so far.
std::uint64_t skin_pictures_started();
// The bytes of the tile pictures kept across visits: a pixel of each block
// of the picture shown. UI thread.
std::uint64_t skin_pictures_kept_bytes();
// "{name}  ·  slim" or "{name}  ·  classic".
std::string skin_title(const dori_core::data::skin_library::Skin& skin);

// The hint line shows the error ("Something went wrong" for an empty one).
void show_skin_error(dori_ui::ui::Ui& ui, NodeId hint, const std::string& error);
// Reads the library again; the Locker page that shows the section is built
// again when the read finds a change.
void refresh_after_skin_change(dori_ui::ui::Ui& ui, NodeId page);
// The same after a change only the SKIN section shows (the account's skin
// copied into the library): the section alone is built again, the whole
// page when the skin the stage previews changed.
void reread_for_section(dori_ui::ui::Ui& ui, NodeId page);

// The actions. `field` is the name field, `slim` the Slim box, `hint` the
// section's hint line, `page` the Locker page.
void copy_player_skin(dori_ui::ui::Ui& ui, NodeId field, NodeId hint, NodeId page);
// A name copied: the name field the section shows now, whichever build made
// it, and what the next build carries into its own are emptied.
void clear_copied_name(dori_ui::ui::Ui& ui);
void add_skin_file(dori_ui::ui::Ui& ui, NodeId slim, NodeId hint, NodeId page);
// The file chooser's answer: nothing chosen does nothing.
void add_chosen_skin(dori_ui::ui::Ui& ui, const std::filesystem::path& file, bool slim, NodeId hint, NodeId page);
void wear_skin(dori_ui::ui::Ui& ui, const dori_core::data::skin_library::Skin& skin, NodeId hint, NodeId page,
               bool worn);
void delete_skin(dori_ui::ui::Ui& ui, const dori_core::data::skin_library::Skin& skin, NodeId hint, NodeId page);
void auto_copy_account_skin(dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& account,
                            NodeId page);

// The first of the saved skins whose file decodes to exactly these pixels
// (files that cannot be read or decoded are skipped). Blocks: workers only.
std::optional<dori_core::data::skin_library::Skin> matching_saved_skin(
    const std::filesystem::path& data_dir, const std::vector<dori_core::data::skin_library::Skin>& skins,
    const dori_canvas::codec::Pixels& pixels);

// The name a chosen file is saved under: its last component with a final
// lower-case ".png" taken off (the library names an empty one "Skin").
std::string skin_file_name(const std::filesystem::path& file);

// ---- The stage of a saved skin ------------------------------------------------

// The PNG a saved skin's figure is built of: its file as it is, or for a
// legacy 64 x 32 skin the 64 x 64 layout, the left arm and leg mirrored from
// the right ones and an all-opaque hat cleared; none when the file cannot be
// read or is over 1 MiB. Blocks: workers only. `upgrade_legacy_png` is the
// same for bytes at hand.
std::optional<std::vector<std::uint8_t>> upgrade_legacy_skin(const std::filesystem::path& data_dir,
                                                             const dori_core::data::skin_library::Skin& skin);
std::optional<std::vector<std::uint8_t>> upgrade_legacy_png(std::vector<std::uint8_t> bytes);

// The saved skin as a figure's skin, read and upgraded on a worker (the
// last file read is kept, so a rebuild that shows it again has it at once);
// none when the file cannot be read. UI thread.
using SavedSkinDone = std::function<void(dori_ui::ui::Ui&, std::optional<figure::Skin>)>;
void saved_skin_figure(dori_ui::ui::Ui& ui, const dori_core::data::skin_library::Skin& skin, SavedSkinDone done);
// Forgets the file kept by `saved_skin_figure`.
void forget_stage_skin();

// The stage's preview of a saved skin: a node that shows the loading figure
// until a worker has read the file and built the figure, then the 3-D viewer
// (turned by a drag, never by itself). When the file cannot be read or is no
// skin, `otherwise` fills the node with what the stage shows without a
// preview. None for a skin without an id.
using StageFallback = std::function<void(dori_ui::ui::Ui&, NodeId)>;
std::optional<NodeId> skin_stage(dori_ui::ui::Ui& ui, const dori_core::data::skin_library::Skin& skin,
                                 StageFallback otherwise = {});

// What the stage's viewer of a saved skin is made of: the PNG the figure was
// built from, the library's arms, the figure and the viewer's options.
struct StageFigure {
  std::shared_ptr<const std::vector<std::uint8_t>> png;
  bool slim = false;
  dori_ui::skin3d::PlayerModel model;
  dori_ui::skin3d::ViewerOptions options;
};
using StageViewerMaker = std::function<NodeId(dori_ui::ui::Ui&, StageFigure)>;
// Puts another maker of that viewer in place (a test's); none brings the
// 3-D viewer back.
void set_stage_viewer_maker(StageViewerMaker maker);

}  // namespace dori_launcher::screens::locker::view
