// A profile's schematic files: their three kinds and folders, the listing
// newest first, and files added from the chooser or a drop.
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::instance::schematics_tab {

namespace {

using dori_ui::ui::Ui;

// The kind's folder below the profile's folder.
const fs::path kRelative[3] = {"schematics/dori", "schematics", "config/worldedit/schematics"};

// A file with its time at full precision. SchematicFile itself gets milliseconds, which would make
// files written within the same millisecond look equally old to the sort.
struct Listed {
  SchematicFile file;
  struct timespec modified{};
};

// Compares seconds, then nanoseconds: 100 s and 9 ns comes before 100 s and 5 ns. Equal times give
// false both ways, which the sort requires of its comparison.
bool newer(const Listed& a, const Listed& b) {
  if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
  return a.modified.tv_nsec > b.modified.tv_nsec;
}

// One file copied in, or the reason it wasn't.
struct Copied {
  std::string name;
  // Empty when the copy succeeded, otherwise the text for the alert.
  std::optional<std::string> failure;
};

// Runs on a worker. The folder is opened beneath the profile for each file and the copy is made
// through that open folder, under the source's own file name. An error is returned with the name,
// so it concerns this one file and not the batch.
Copied copy_in(const fs::path& profile_dir, const fs::path& relative, const fs::path& source) {
  const std::string name = source.filename().string();
  auto folder = dori_core::folder_io::open_folder_beneath(profile_dir, relative, true);
  if (!folder) return {name, folder.error().text()};
  if (const dori::Status copied = dori_core::folder_io::copy_file_at(source, folder->get(), name); !copied) {
    return {name, copied.error().text()};
  }
  return {name, std::nullopt};
}

}  // namespace

std::array<SchematicKind, 3> kinds(const dori_core::instance::Instance& profile) {
  return kinds(app::data_root(), profile);
}

// The order has to match kRelative, since list_files uses one index for both. Extensions must stay
// lower case because names are lowered before they are compared, and the Litematica label is what
// the banner looks for.
std::array<SchematicKind, 3> kinds(const fs::path& data_root, const dori_core::instance::Instance& profile) {
  const fs::path dir = dori_core::instance::dir(data_root, profile.id.value_or(""));
  return {SchematicKind{dir / kRelative[0], ".verezevev", "Dori"},
          SchematicKind{dir / kRelative[1], ".litematic", "Litematica"},
          SchematicKind{dir / kRelative[2], ".schem", "WorldEdit"}};
}

std::vector<SchematicFile> list_files(const dori_core::instance::Instance& profile) {
  return list_files(app::data_root(), profile);
}

std::vector<SchematicFile> list_files(const fs::path& data_root, const dori_core::instance::Instance& profile) {
  std::vector<Listed> found;
  const fs::path profile_dir = dori_core::instance::dir(data_root, profile.id.value_or(""));
  const std::array<SchematicKind, 3> all = kinds(data_root, profile);
  // Goes by index because two forms of the folder are needed: the relative one to open it beneath
  // the profile, and the kind's full one for the path stored with each file.
  for (std::size_t i = 0; i < all.size(); ++i) {
    const SchematicKind& kind = all[i];
    // The game's folders: opened beneath the profile never through a link;
    // only regular files count, with their own times.
    auto folder = dori_core::folder_io::open_folder_beneath(profile_dir, kRelative[i], false);
    // A folder that can't be opened, for instance because the profile has none yet, adds no files,
    // and the other kinds are still listed.
    if (!folder) continue;
    for (const std::string& name : dori_core::folder_io::names(folder->get())) {
      // Lowered for the test alone: "House.LITEMATIC" counts and keeps its spelling in the stored
      // path.
      if (!dori_core::unicode_case::lower(name).ends_with(kind.extension)) continue;
      const std::optional<struct stat> st = dori_core::folder_io::stat_at(folder->get(), name, false);
      if (!st || !S_ISREG(st->st_mode)) continue;
      // A time before 1970 is replaced by zero, so such a file sorts behind the properly dated
      // ones and its milliseconds never turn negative.
      const bool dated = st->st_mtim.tv_sec >= 0 && st->st_mtim.tv_nsec >= 0;
      const timespec modified = dated ? st->st_mtim : timespec{};
      // Widened to 64 bits before multiplying, so a narrower time type can't overflow. 12 s and
      // 345,678,901 ns give 12,345.
      const std::int64_t ms = static_cast<std::int64_t>(modified.tv_sec) * 1000 + modified.tv_nsec / 1'000'000;
      found.push_back({{kind.folder / name, kind.label, static_cast<std::uintmax_t>(st->st_size), ms}, modified});
    }
  }
  // Stable, so files with equal times stay in the order they were found: by kind first, then as
  // the folder gave their names.
  std::stable_sort(found.begin(), found.end(), newer);
  std::vector<SchematicFile> out;
  out.reserve(found.size());
  for (Listed& listed : found) out.push_back(std::move(listed.file));
  return out;
}

// Decides by the name's ending alone, whatever its case, without opening the file: "Castle.Schem"
// is WorldEdit's, "castle.zip" has no kind.
std::optional<SchematicKind> kind_of(const dori_core::instance::Instance& profile, std::string_view file_name) {
  const std::string lower = dori_core::unicode_case::lower(file_name);
  for (const SchematicKind& kind : kinds(profile)) {
    if (lower.ends_with(kind.extension)) return kind;
  }
  return std::nullopt;
}

void add_files(Ui& ui, const TabPtr& tab) {
  dori_ui::filechooser::ChooserSpec spec("Choose schematic files to add");
  spec.filter("Schematics",
              {"*.verezevev", "*.litematic", "*.schem", "*.VEREZEVEV", "*.LITEMATIC", "*.SCHEM"});
  dori_ui::filechooser::choose(ui, spec, dori_ui::filechooser::ChooserKind::OpenFiles,
                               [tab](Ui& u, dori_ui::filechooser::Paths picked) {
                                 import_files(u, tab, {picked.begin(), picked.end()});
                               });
}

// Both the chooser and a drop end here. Names are sorted into kinds on the UI thread, the copying
// is left to a worker, and the tab is refreshed afterwards.
void import_files(Ui& ui, const TabPtr& tab, std::vector<fs::path> paths) {
  if (paths.empty()) return;
  const fs::path profile_dir = dori_core::instance::dir(app::data_root(), tab->profile.id.value_or(""));
  std::vector<std::pair<fs::path, fs::path>> copies;  // source, kind folder below the profile
  for (const fs::path& path : paths) {
    const auto kind = kind_of(tab->profile, path.filename().string());
    // Files of no known kind are left out. copy_in wants the folder relative to the profile, so
    // the profile's path is taken off again as text, without a look at the disk: "p/schematics"
    // against "p" gives "schematics".
    if (kind) copies.emplace_back(path, kind->folder.lexically_relative(profile_dir));
  }
  widgets::background(
      ui,
      [profile_dir, copies = std::move(copies)] {
        std::vector<Copied> done;
        done.reserve(copies.size());
        // One after the other, and a failed file doesn't stop those behind it.
        for (const auto& [source, folder] : copies) done.push_back(copy_in(profile_dir, folder, source));
        return done;
      },
      [tab](Ui& u, const std::vector<Copied>& done) {
        for (const Copied& copy : done) {
          if (copy.failure) {
            app::show_alert(u, 4, "Couldn't add " + copy.name, std::nullopt,
                            *copy.failure);
          }
        }
        // Once for the whole batch, and also after failures, since other files of it may have been
        // copied.
        refresh(u, tab);
      });
}

// An event with paths counts as handled even if none of them turns out to be a schematic. One
// without paths is left unconsumed for others to take.
void on_files_dropped(Ui& ui, const TabPtr& tab, dori_ui::event::InputEvent& event) {
  std::vector<fs::path> paths = event.paths;
  if (!paths.empty()) event.consumed = true;
  import_files(ui, tab, std::move(paths));
}

}  // namespace dori_launcher::screens::instance::schematics_tab
