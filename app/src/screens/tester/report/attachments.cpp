// The report form's attached files: the chips that list them, the two file
// dialogs, the dropped files and a pasted screenshot. The files are the
// tester's own: they are only looked at here and opened once when the
// report is sent; the profiles' clips folders are listed through folder_io.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/tester/report.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"
#include "screens/tester/lists/nodes.hpp"

namespace dori_launcher::screens::tester::report {
namespace {

namespace chooser = dori_ui::filechooser;
namespace folder_io = dori_core::folder_io;
using dori_ui::ui::Ui;

// A pasted picture is any size the codec takes, its first frame only.
constexpr dori_ui::image::Bound kPasteBound{dori_canvas::codec::kMaxSide, dori_canvas::codec::kMaxSide, 1};

// The file's status; with `follow` off, a link's own (which the send refuses).
std::optional<struct stat> status_of(const fs::path& path, bool follow = true) {
  struct stat st {};
  // Any failure gives nullopt. The two calls differ for links: for a link whose target is gone,
  // stat fails while lstat still describes the link itself.
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return std::nullopt;
  return st;
}

// File names on Linux are plain bytes and need not be valid UTF-8, so the label gets a repaired
// copy. form->files keeps the real path, which is the one to open.
std::string shown_name(const fs::path& path) { return dori::utf8::lossy(path.filename().string()); }

// Compares paths as they are written, not the files behind them: the same file reached by two
// different paths counts as two.
bool listed(const Form& form, const fs::path& path) {
  return std::find(form.files.begin(), form.files.end(), path) != form.files.end();
}

// Turns bare extensions into the dialog's patterns: "png" becomes "*.png".
std::vector<std::string> patterns(std::initializer_list<std::string_view> extensions) {
  std::vector<std::string> out;
  for (const std::string_view e : extensions) out.push_back("*." + std::string(e));
  return out;
}

}  // namespace

// Takes what follows the last dot, in lower case: "shot.PNG" gives "png" and "logs.tar.gz" gives
// "gz". A name without a dot, or with its only dot in front like ".profile", has no extension.
// "notes." gives an empty string, not nullopt.
std::optional<std::string> extension_of(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return dori_core::unicode_case::lower(file_name.substr(dot + 1));
}

// Goes by the name alone and never looks at the content. extension_of has lowered the case
// already, so the entries of kAllowedExtensions must be in lower case to match.
bool allowed_name(std::string_view file_name) {
  const std::optional<std::string> ext = extension_of(file_name);
  return ext && std::find(kAllowedExtensions.begin(), kAllowedExtensions.end(), *ext) != kAllowedExtensions.end();
}

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1'048'576;
  if (bytes <= kMiB) return std::to_string(bytes / 1024) + " KB";
  return dori_core::files::format_decimal(static_cast<double>(bytes) / static_cast<double>(kMiB), 1) + " MB";
}

// Builds all chips anew from form->files, so whoever changes that list calls this afterwards.
// Dialogs and background work may answer when the form is already closed; the check for a live
// node makes that harmless.
void render_chips(Ui& ui, const FormPtr& form) {
  if (!ui.live(form->chips)) return;
  std::vector<NodeId> chips;
  for (const fs::path& path : form->files) {
    // Asked again on each rendering. A file that has vanished since keeps its chip, only without a
    // size, so it can still be removed.
    const std::optional<struct stat> st = status_of(path);
    const std::string size = st ? size_text(static_cast<std::uint64_t>(st->st_size)) : std::string();
    const NodeId chip =
        lists::classed_button(ui, shown_name(path) + "   " + size + "   ✕", {"button", "tw-file-chip"});
    // The handler holds its own copy of the path, not a position in the list, so it stays right
    // when other files are added or removed.
    widgets::on_action(ui, chip, [form, path](Ui& u) { remove_attachment(u, form, path); });
    chips.push_back(chip);
  }
  ui.replace_children(form->chips, chips);
}

void remove_attachment(Ui& ui, const FormPtr& form, const fs::path& path) {
  // Removes every entry equal to the path. `path` must not refer to an element of form->files
  // itself, since the erase moves the elements while it is still comparing.
  std::erase(form->files, path);
  render_chips(ui, form);
}

// Shared by both dialogs. Files are taken in the order chosen until the form holds kMostFiles, and
// the rest are left out. `logged` is set by browse_files and clear for pick_clip.
void add_chosen(Ui& ui, const FormPtr& form, const std::vector<std::string>& chosen, bool logged) {
  for (const std::string& path : chosen) {
    if (form->files.size() < kMostFiles) form->files.emplace_back(path);
  }
  // Nothing chosen leaves the list as it was, so there is nothing to log or draw.
  if (logged && chosen.empty()) return;
  if (logged) log_info("[tester] report: " + std::to_string(chosen.size()) + " file(s) added");
  render_chips(ui, form);
}

void browse_files(Ui& ui, const FormPtr& form) {
  chooser::ChooserSpec spec("Screenshots, clips or log files");
  std::vector<std::string> all;
  // Built from kAllowedExtensions, so this filter follows the rule in allowed_name by itself. The
  // two narrower filters below are written out by hand and need their own edit when an extension
  // is added.
  for (const std::string_view e : kAllowedExtensions) all.push_back("*." + std::string(e));
  spec.filter("Pictures, videos, logs and text", std::move(all));
  spec.filter("Pictures and videos",
              patterns({"png", "jpg", "jpeg", "gif", "webp", "mp4", "webm", "mov", "mkv"}));
  spec.filter("Logs and text", patterns({"txt", "log", "json", "csv", "md", "toml", "cfg", "properties", "zip"}));
  // The callback's copy of the form pointer keeps the form alive for as long as the dialog is
  // open.
  chooser::choose(ui, spec, chooser::ChooserKind::OpenFiles,
                  [form](Ui& u, chooser::Paths chosen) { add_chosen(u, form, chosen, true); });
}

// Goes through the profiles and keeps the "dori-clips" folder with the latest modification time.
// That is the folder's own time, which moves when an entry is added or removed, not when a clip's
// content changes. Without a profiles folder or any clips folder the result is nullopt.
std::optional<fs::path> newest_clips_folder(const fs::path& data_dir) {
  const fs::path profiles = data_dir / "instances";
  auto folder = folder_io::open(profiles);
  if (!folder) return std::nullopt;
  std::optional<fs::path> best;
  std::optional<std::int64_t> best_time;
  for (const std::string& name : folder_io::names(folder->get())) {
    // The profile's folder is the game's: no link is followed on the way.
    auto profile = folder_io::open_folder_beneath(profiles, name, false);
    if (!profile) continue;
    // Looked up relative to the opened profile and without following links, so a link named
    // "dori-clips" fails the folder test below.
    const std::optional<struct stat> st = folder_io::stat_at(profile->get(), "dori-clips", false);
    if (!st || !S_ISDIR(st->st_mode)) continue;
    // Seconds and nanoseconds are joined into one number so that times compare directly: 5 s and
    // 20 ns become 5,000,000,020. A negative nanosecond part counts as an unknown time.
    const std::optional<std::int64_t> time =
        st->st_mtim.tv_nsec >= 0
            ? std::optional<std::int64_t>(static_cast<std::int64_t>(st->st_mtim.tv_sec) * 1'000'000'000 +
                                          st->st_mtim.tv_nsec)
            : std::nullopt;
    // An unknown time is older than every known one; a tie goes to the later.
    if (best && ((best_time && !time) || (best_time && time && *time < *best_time))) continue;
    // The first folder found always gets here, even with an unknown time, because `best` is still
    // empty.
    best = profiles / name / "dori-clips";
    best_time = time;
  }
  return best;
}

void pick_clip(Ui& ui, const FormPtr& form) {
  // The profiles' folders are looked at off the UI thread; the dialog opens
  // once the start folder is known.
  widgets::background(
      ui, [data = app::app()->env().data_dir] { return newest_clips_folder(data); },
      [form](Ui& u, const std::optional<fs::path>& start) {
        chooser::ChooserSpec spec("Your Dori clips");
        // Without a clips folder the dialog still opens, just with no start folder set.
        if (start) spec.folder(start->string());
        spec.filter("Clips and screenshots", patterns({"mp4", "webm", "png", "jpg"}));
        chooser::choose(u, spec, chooser::ChooserKind::OpenFiles,
                        [form](Ui& v, chooser::Paths chosen) { add_chosen(v, form, chosen, false); });
      });
}

// Each path ends in one of three ways: refused and counted, skipped without a word because the
// form is full or already lists it, or added. Only the refused ones lead to the message.
void on_files_dropped(Ui& ui, const FormPtr& form, const std::vector<fs::path>& paths) {
  if (!paths.empty()) {
    std::size_t rejected = 0;
    for (const fs::path& path : paths) {
      // The link itself is examined, not its target, so a dropped link is no regular file and is
      // refused, as is a folder.
      const std::optional<struct stat> st = status_of(path, false);
      const bool fits = st && S_ISREG(st->st_mode) && allowed_name(path.filename().string()) &&
                        static_cast<std::uint64_t>(st->st_size) <= kMostDropBytes;
      if (!fits) {
        ++rejected;
        continue;
      }
      if (form->files.size() >= kMostFiles || listed(*form, path)) continue;
      form->files.push_back(path);
    }
    log_info("[tester] report: " + std::to_string(paths.size()) + " file(s) dropped" +
             (rejected ? ", " + std::to_string(rejected) + " not allowed" : std::string()));
    render_chips(ui, form);
    if (rejected) {
      ui.set_visible(form->drop_message, true);
      // Both switches are needed: drop_zone starts the label invisible and unmanaged, and an
      // unmanaged node gets no room in the layout.
      ui.set_managed(form->drop_message, true);
      // One refused file gives "1 file wasn't added", two give "2 files weren't added". The limit
      // is spelled out in the text, so it has to be changed together with kMostDropBytes.
      ui.set_text(form->drop_message, std::to_string(rejected) +
                                          (rejected == 1 ? " file wasn't added" : " files weren't added") +
                                          " (type not allowed or over 200 MB)");
    }
  }
  // Stands outside the check for paths: the drag is over even when it brought nothing, and the
  // highlight has to go.
  ui.remove_class(form->drop, "tw-drop-hover");
}

std::optional<fs::path> write_screenshot(const std::vector<std::uint8_t>& png) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code unknown;
  // The runtime folder belongs to the user's session; unset or empty, the general temp folder
  // takes its place. If that can't be found either, the path comes back empty and the next line
  // gives up.
  const fs::path folder = runtime && *runtime ? fs::path(runtime) : fs::temp_directory_path(unknown);
  if (folder.empty()) return std::nullopt;
  // A clock set before 1970 would give a negative number and so a minus sign in the name; it is
  // raised to 0.
  const std::int64_t nanos = std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
             .count());
  const fs::path file = folder / ("dori-screenshot-" + std::to_string(nanos) + ".png");
  // A new private file: never one another user put there, nor a link.
  const dori::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // A name that is already taken ends here too: O_EXCL makes the open fail rather than reuse the
  // file.
  if (fd.get() < 0) return std::nullopt;
  // A write that breaks off must not leave half a picture behind, so the file is deleted. The
  // descriptor closes itself on either way out.
  if (!dori::write_all(fd.get(), reinterpret_cast<const char*>(png.data()), png.size())) {
    ::unlink(file.c_str());
    return std::nullopt;
  }
  return file;
}

void add_screenshot(Ui& ui, const FormPtr& form, const fs::path& file, std::uint32_t width, std::uint32_t height) {
  log_info("[tester] report: screenshot pasted (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  form->files.push_back(file);
  render_chips(ui, form);
}

void paste_screenshot(Ui& ui, const FormPtr& form) {
  // What the background step hands to the UI step; the width and height are only there for the log
  // line.
  struct Pasted {
    fs::path file;
    std::uint32_t width = 0, height = 0;
  };
  // The clipboard is read, the picture decoded and written off the UI
  // thread; a missing or refused picture does nothing.
  widgets::background(
      ui,
      []() -> std::optional<Pasted> {
        const auto bytes = dori_ui::clipboard::read_image();
        if (!bytes) return std::nullopt;
        const auto picture = dori_ui::image::decode(*bytes, kPasteBound);
        if (!picture) return std::nullopt;
        // Encoded anew, so the attached file is a PNG whatever format the clipboard held, and
        // matches the name write_screenshot gives it.
        const auto png = picture->encode_png();
        if (!png) return std::nullopt;
        std::optional<fs::path> file = write_screenshot(*png);
        if (!file) return std::nullopt;
        return Pasted{std::move(*file), static_cast<std::uint32_t>(picture->width()),
                      static_cast<std::uint32_t>(picture->height())};
      },
      [form](Ui& u, const std::optional<Pasted>& pasted) {
        if (pasted) add_screenshot(u, form, pasted->file, pasted->width, pasted->height);
      });
}

}  // namespace dori_launcher::screens::tester::report
