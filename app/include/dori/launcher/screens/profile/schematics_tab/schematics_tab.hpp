#pragma once
// The Schematics tab of a profile's page: the profile's building plans in
// their three kinds of file, as cards with isometric previews, searched and
// deleted; Litematica offered when its files lack the mod; plans brought in
// from files, from the launcher's service ("Community") and from the outside
// market RavedizOviziz. UI thread, but for the work handed to workers.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/schematic.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::event {
struct InputEvent;
}

namespace dori_launcher::screens::instance::schematics_tab {

namespace fs = std::filesystem;
using dori_ui::node::NodeId;

// One kind of schematic file of a profile.
struct SchematicKind {
  fs::path folder;
  std::string extension;  // lower case, with its dot
  std::string label;      // "Dori", "Litematica", "WorldEdit"
};

// One listed file, the label of the kind it was found under, and its own
// length and modification time in whole milliseconds (0 when before 1970).
struct SchematicFile {
  fs::path path;
  std::string label;
  std::uintmax_t size = 0;
  std::int64_t modified_ms = 0;
  friend bool operator==(const SchematicFile&, const SchematicFile&) = default;
};

// The tab's shared state; `generation` is raised by every refresh (and every
// community page opened), and a completion of an older one does nothing.
struct TabState {
  dori_core::instance::Instance profile;
  NodeId overlay;     // the page's overlay layer: the install dialog's host
  NodeId list;        // the list host; each refresh replaces its children
  NodeId notice_row;  // above the list; each refresh empties it
  NodeId search;
  std::uint64_t generation = 0;
  std::uint8_t segment = 0;  // 0 My schematics, 1 Community, 2 RavedizOviziz
  // The segment the list shows or is being filled for; none before the first.
  std::optional<std::uint8_t> filled;
  // Until a segment is picked: the first listing turns to Community when it
  // finds no file, through the segment buttons and the two header buttons.
  bool first_listing = false;
  std::array<NodeId, 3> segments{};
  NodeId add_file;
  NodeId import_download;
};
using TabPtr = std::shared_ptr<TabState>;

// ---- Files ---------------------------------------------------------------

// The profile's three kinds, in order: the launcher's own (".verezevev" in
// schematics/dori), Litematica (".litematic" in schematics) and WorldEdit
// (".schem" in config/worldedit/schematics) below its folder.
std::array<SchematicKind, 3> kinds(const dori_core::instance::Instance& profile);
std::array<SchematicKind, 3> kinds(const fs::path& data_root, const dori_core::instance::Instance& profile);
// Every schematic file of the profile, newest first (kind and folder order
// among equals); missing folders and unreadable entries are skipped. The
// game's folders: a worker's work.
std::vector<SchematicFile> list_files(const dori_core::instance::Instance& profile);
std::vector<SchematicFile> list_files(const fs::path& data_root, const dori_core::instance::Instance& profile);
// The kind a file of this name belongs to: the first whose extension ends
// the lower-cased name.
std::optional<SchematicKind> kind_of(const dori_core::instance::Instance& profile, std::string_view file_name);
// Opens the chooser of schematic files; the picked ones are imported.
void add_files(dori_ui::ui::Ui& ui, const TabPtr& tab);
// Copies each path of a known kind into its kind's folder on a worker
// (through a temporary file renamed in place, replacing one of the name),
// then alerts "Couldn't add {}" per failure and refreshes the tab while it
// is shown. Other paths are skipped.
void import_files(dori_ui::ui::Ui& ui, const TabPtr& tab, std::vector<fs::path> paths);
// The tab's drop handler: the dropped paths are imported.
void on_files_dropped(dori_ui::ui::Ui& ui, const TabPtr& tab, dori_ui::event::InputEvent& event);

// ---- The tab -------------------------------------------------------------

// The tab's page for the profile (holding its state as data): the header,
// the notice row and the list, filled once its listing is in. It opens on
// "My schematics" when the profile has schematic files, else on "Community".
NodeId build(dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile, NodeId overlay);
// Refills the notice row and the list for the state's segment; nothing
// once the list is gone (the tab was left). "My schematics" lists its files
// on a worker and shows them unless another refresh came meanwhile.
void refresh(dori_ui::ui::Ui& ui, const TabPtr& tab);
// Marks the segment's button, shows "Add file" on segment 0 and "Import
// download" on segment 2, and refreshes.
void select_segment(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::array<NodeId, 3>& buttons,
                    std::uint8_t segment, NodeId add_file, NodeId import_download);
// The files whose lower-cased name holds the query (trimmed and lower-cased
// first); all for a blank query.
std::vector<SchematicFile> matching(const std::vector<SchematicFile>& files, std::string_view query);
// The file name without its last extension ("castle.old", ".hidden").
std::string title_of(const fs::path& path);
// "1 KB" up to "1024 KB" below 1 MiB, then "{:.1} MB"; none known is 1 KB.
std::string size_text(std::optional<std::uintmax_t> bytes);
// Asks "Delete schematic?" over the shell; only OK removes the file.
void confirm_delete(dori_ui::ui::Ui& ui, const fs::path& path, const std::string& title, const TabPtr& tab);
void delete_confirmed(dori_ui::ui::Ui& ui, const fs::path& path, const TabPtr& tab,
                      const dori_ui::dialog::DialogResult& result);

// ---- Previews ------------------------------------------------------------

// Shows the file's preview on the picture node: from the cache of the run,
// by joining a rendering under way, or by starting one on the preview
// workers. `modified_ms` is part of the cache key: a changed file is drawn
// again. The picture is kept at the size a card shows it (at the largest
// window scale), not at the renderer's 480 x 300: a folder of hundreds of
// files costs tens of megabytes, not hundreds.
// The file is `relative` below the profile folder `root`, opened beneath it.
void draw_into(dori_ui::ui::Ui& ui, NodeId picture, const fs::path& root, const fs::path& relative,
               std::int64_t modified_ms);

// How often draw_into found its key already drawn or being drawn, and how
// many renderings it started, in this run.
struct PreviewCounts {
  std::uint64_t hits = 0;
  std::uint64_t renders = 0;
};
PreviewCounts preview_counts();
// Previews render on this many workers at the most.
inline constexpr std::size_t kPreviewWorkers = 2;

// ---- Litematica banner -------------------------------------------------

// Litematica's project in the catalogue.
inline constexpr std::string_view kLitematicaProject = "bEpr0Arc";
// Whether a Litematica file is listed and no installed mod record is of
// Litematica's project.
bool needs_banner(const std::vector<SchematicFile>& files,
                  const std::vector<dori_core::instance::InstalledAsset>& mods);
// Appends the banner to the notice row when the profile needs it (its mod
// records read on a worker, the banner dropped when the tab was refreshed
// meanwhile).
void litematica_banner(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::vector<SchematicFile>& files);

// ---- Cards ---------------------------------------------------------------

// The box a card's picture is fitted into.
inline constexpr double kPictureFitWidth = 220;
inline constexpr double kPictureFitHeight = 140;

struct Card {
  NodeId root;
  NodeId picture;  // an ImageView over the cube placeholder
};
// A card: the picture box, then the title and stat line beside `trailing`.
Card card(dori_ui::ui::Ui& ui, std::string_view title, std::string_view stat, NodeId trailing);
// A grid fitting 250-wide cards to the list host, as its only child.
NodeId results_grid(dori_ui::ui::Ui& ui, const TabPtr& tab);
// Sets the picture when the node still exists.
void set_picture(dori_ui::ui::Ui& ui, NodeId picture, std::optional<dori_ui::image::Image> image);
// A small glass button that never shrinks below its text ("Add", "Get").
NodeId small_button(dori_ui::ui::Ui& ui, std::string_view text);
// The list host's one sentence ("empty-state", wrapping).
void show_message(dori_ui::ui::Ui& ui, const TabPtr& tab, std::string_view text);
// "by {author}  ·  {count} downloads".
std::string by_line(std::string_view author, std::uint64_t downloads);

// ---- Community -----------------------------------------------------------

// Fills the list from the service's "hot" list for the search text.
void show_community(dori_ui::ui::Ui& ui, const TabPtr& tab);
// "{base}/v1/schematics?sort=hot&page=0", with "&q={}" for a query that is
// not blank after trimming.
std::string community_address(const std::string& base, std::string_view query);
// The folder of the first kind whose extension ends with the format.
std::optional<SchematicKind> destination(const dori_core::instance::Instance& profile, std::string_view format);
// The card of one shared schematic, its picture loading.
NodeId shared_card(dori_ui::ui::Ui& ui, const TabPtr& tab, const std::string& base,
                   const dori_core::schematic::Shared& schematic);
// Replaces the list with the schematic's own page.
void shared_page(dori_ui::ui::Ui& ui, const std::string& base, const dori_core::schematic::Shared& schematic,
                 const TabPtr& tab);

// ---- RavedizOviziz -------------------------------------------------------

// Fills the notice row with the hint and the list from the market's search.
void show_market(dori_ui::ui::Ui& ui, const TabPtr& tab);
// "{site}/post/{slug}" with the slug as one path segment; none for a slug
// holding white space or control characters.
std::optional<std::string> post_address(const std::string& site, const std::optional<std::string>& slug);
// "{host}/{thumbnail}" for a thumbnail that is not blank; none for one
// holding white space or control characters.
std::optional<std::string> picture_address(const std::string& host, const std::optional<std::string>& thumbnail);
// The card of one post, its picture loading.
NodeId market_card(dori_ui::ui::Ui& ui, const dori_core::schematic::SearchHit& post);

}  // namespace dori_launcher::screens::instance::schematics_tab
