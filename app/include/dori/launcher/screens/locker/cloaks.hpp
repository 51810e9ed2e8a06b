#pragma once
// The Locker's CLOAKS kind: the section with its three segments (the store's
// cloaks, the player's own uploads, the Community gallery), the background
// tasks behind it (the uploads kept in step with the own cloaks, the
// Community pictures) and what a player does to a cloak (wear, report,
// delete, rename, share, save an imported one).

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/data/cloak_uploads.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/locker/cape_art/texture_job.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::locker::view {

using dori_core::data::cape_library::LibraryCape;
using dori_core::data::cloak_uploads::Community;
using dori_core::data::cloak_uploads::Upload;

// ---- The section ---------------------------------------------------------

// The whole CLOAKS section, built anew from the Locker state and the library.
NodeId capes_panel(dori_ui::ui::Ui& ui, NodeId page);
// One library cloak's card: its picture rendered off the UI thread.
NodeId library_tile(dori_ui::ui::Ui& ui, NodeId page, const LibraryCape& cape, bool worn);
// The frames a library cloak's card picture is drawn from.
cosmetic_ui::FrameSource paint_cape_card(const LibraryCape& cape);
// A library cloak's still card for the holder: under "lib:{id}", rendered
// at 120 x 120 and shown `inner` high, drawn again when the bundle's file
// changes.
cosmetic_ui::CardRequest library_card(const LibraryCape& cape, NodeId holder, NodeId target, double inner);
// The open-file dialog for a picture; a chosen file opens the import dialog.
void choose_cloak_picture(dori_ui::ui::Ui& ui, NodeId page);

// The entry of the id, when there is one.
std::optional<std::string> settle_selection(const std::vector<LibraryCape>& wearable,
                                            const std::optional<std::string>& selected,
                                            const std::optional<std::string>& worn);
// An own cloak's badge text and colour; none when it shows no badge.
std::optional<std::pair<std::string, std::string>> upload_badge(const std::optional<Upload>& upload, bool cache_loaded,
                                                                bool signed_in);
// The line under the action bar about the upload's review and sharing.
std::string upload_status(const Upload& upload);
// "Rejected: {reason}", "not for Community" without one.
std::string rejected_text(const Upload& upload);
// The Community card's tooltip.
std::string community_tooltip(const Community& cloak);
// The gallery's one line when it has no cloak.
std::string community_empty_text(bool loading, const std::optional<std::string>& error, std::string_view query);
// The typed query as kept: its first 40 characters.
std::string kept_query(std::string_view typed);

// ---- Background work -------------------------------------------------------

// The player's uploads after every own cloak not yet there was uploaded and
// every renamed one renamed (each tried once a run); none when the list
// could not be fetched. Worker thread.
std::optional<std::vector<Upload>> ensure_uploads(const dori_core::Env& env);
// What an uploads load found: the list (none when it could not be fetched)
// and the picture hash of every own cloak's bundle path. Worker thread.
struct UploadsFound {
  std::optional<std::vector<Upload>> list;
  std::map<std::string, std::optional<std::string>> hashes;
};
UploadsFound find_uploads(const dori_core::Env& env);
// Starts the uploads load unless one runs; its end fills the cache (empty
// after a failure) and the hashes, and rebuilds the page. UI thread.
void load_uploads(dori_ui::ui::Ui& ui, NodeId page);
// The own cloak's upload by the hashes of the last load; none for a cloak it
// did not hash. Reads no file.
std::optional<Upload> known_upload(const LibraryCape& cape, const std::vector<Upload>& uploads,
                                   const std::map<std::string, std::optional<std::string>>& hashes);

// Community pictures: at most this many load at a time, the rest wait; the
// decoded ones are kept up to kKeptPictureBytes of pixels, the least
// recently shown out.
inline constexpr std::size_t kPictureLoads = 6;
inline constexpr std::uint64_t kKeptPictureBytes = std::uint64_t{64} << 20;
// Puts the Community cloak's picture into the holder: a picture decoded
// earlier in the run at once, else once its load ends (the spinner stays
// when there is none). A picture is decoded within a cloak texture's bound
// and shrunk to its cell on the load's thread. UI thread.
void community_cell(dori_ui::ui::Ui& ui, const std::string& hash, NodeId holder);
// The picture loads running and waiting, and the pictures kept with the
// bytes they hold.
struct PictureLoads {
  std::size_t running = 0;
  std::size_t waiting = 0;
  std::size_t kept = 0;
  std::uint64_t kept_bytes = 0;
};
PictureLoads picture_loads();
// Forgets the kept pictures (tests).
void forget_community_pictures();

// ---- Actions ---------------------------------------------------------------

// The community wear preset of downloaded cloaks.
dori_core::data::cape_library::CapePhysicsPresetData community_preset();
// A Community card's action: the menu at a secondary click's point, else wear.
void community_card_action(dori_ui::ui::Ui& ui, NodeId page, const Community& cloak);
void wear_community(dori_ui::ui::Ui& ui, NodeId page, const Community& cloak);
void report_community(dori_ui::ui::Ui& ui, NodeId page, const Community& cloak);
// The id of the library cloak worn for the Community cloak: the one already
// downloaded for it, else downloaded now. Worker thread.
dori::Result<std::string> wear_community_work(const dori_core::Env& env, const Community& cloak);
// Wears the library cloak (none: takes the worn one off) on a worker, then
// toasts a wear that was written and builds the page again. UI thread.
void wear_library_cloak(dori_ui::ui::Ui& ui, NodeId page, std::optional<std::string> id);
// The action bar's first action: takes the cloak off when worn, else wears it.
Action wear_or_take_off(NodeId page, std::string id, bool worn);
Action delete_cloak(NodeId page, LibraryCape cape, std::optional<Upload> upload);
Action rename_cloak(NodeId page, LibraryCape cape, std::optional<Upload> upload);
Action share_toggle(NodeId page, Upload upload);
// The new name, trimmed; none when nothing is to be written.
std::optional<std::string> new_cloak_name(std::string_view typed, std::string_view current);
// Rewrites the bundle under the name and renames its upload (a failure of
// that is dropped). Worker thread.
dori::Status rename_work(const dori_core::Env& env, const LibraryCape& cape, const std::string& name,
                         const std::optional<Upload>& upload);
// The toast a share toggle shows before it sends.
std::string share_toast(const Upload& upload);
// Saves an imported cloak: the texture job's result made a library bundle
// of the name and preset. Worker thread (the cloak upload task's).
dori::Status upload_cape(const dori_core::Env& env, const std::string& name, const cape_art::TextureJob& job,
                         const dori_core::data::cape_library::CapePhysicsPresetData& physics);

}  // namespace dori_launcher::screens::locker::view

namespace dori_launcher::screens::locker::cape_import {

// The import dialog for a picked picture, opened once the file is read
// off the UI thread; a file it cannot read gives the error dialog.
void show(dori_ui::ui::Ui& ui, const std::filesystem::path& file, dori_ui::node::NodeId page);

}  // namespace dori_launcher::screens::locker::cape_import
