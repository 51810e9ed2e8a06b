/*
 * Installs a carried jar into a profile, refreshes it, prepares its config and leaves a marker
 * file. What lies on disk steers each run: the off switch, a disabled jar, a marker without its
 * jar, or a crash report newer than the marker prevents the install, and a copy of the user's own
 * takes its place. The marker is written last, so its time stands for the last completed setup.
 * Failures are logged and do not stop the caller.
 */
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <tuple>

#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/core/log.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/mods/file_switch.hpp"
#include "dori/core/mods/mods.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/utf8.hpp"
#include "dori/core/folder_io.hpp"
#include "mods/profile_config.hpp"

namespace dori_core::mods {
namespace {

using detail::kMaxConfigBytes;
using detail::kStateFolder;

constexpr std::string_view kJarName = "vivururaze-dori.jar";
// Must stay equal to kJarName plus the suffix that switch_file adds, or a jar switched off after a
// crash would not be recognised on the next run.
constexpr std::string_view kDisabledJarName = "vivururaze-dori.jar.disabled";
constexpr std::string_view kMarkerName = "vivururaze.txt";
constexpr std::string_view kMarkerText = "installed by Dori\n";
constexpr std::string_view kConfigName = "vivururaze.json";
constexpr std::string_view kDefaultConfig =
    "{\n  \"menuButton\": false,\n  \"autoLoadNewMods\": false,\n  \"standbyDisabledMods\": false\n}\n";
constexpr std::size_t kMaxCrashReportBytes = 16 << 20;

// Frames of the platform below every mod; the first other frame names the
// code a crash happened in.
constexpr std::array<std::string_view, 7> kPlatformFrames = {
    "java.", "jdk.", "sun.", "net.minecraft.", "com.mojang.", "net.fabricmc.", "org.spongepowered.",
};

// Strictly later: equal times give false, and nanoseconds count only when the seconds are equal.
bool later(const struct timespec& a, const struct timespec& b) {
  return std::tie(a.tv_sec, a.tv_nsec) > std::tie(b.tv_sec, b.tv_nsec);
}

// The line without the white space it starts with; its end is kept, so a
// bare "at " still counts as a frame (an empty one).
std::string_view without_indent(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t n = unicode_space::space_at(line, at);
    // The step is the length in bytes of the space found, which can be more than one; 0 means the
    // text starts here.
    if (n == 0) break;
    at += n;
  }
  return line.substr(at);
}

// Whether the first stack frame outside the platform is in VivuRuraze.
bool points_at_helper_mod(std::string_view report) {
  while (!report.empty()) {
    const std::size_t end = report.find('\n');
    std::string_view line = without_indent(report.substr(0, end));
    report = end == std::string_view::npos ? std::string_view{} : report.substr(end + 1);
    if (!line.starts_with("at ")) continue;
    std::string_view frame = line.substr(3);
    // Drops a loader or module prefix: "java.base/java.lang.Thread.run" becomes
    // "java.lang.Thread.run", which the platform list then matches.
    if (const std::size_t slash = frame.rfind('/'); slash != std::string_view::npos) frame = frame.substr(slash + 1);
    bool platform = false;
    for (std::string_view prefix : kPlatformFrames) platform = platform || frame.starts_with(prefix);
    // The first frame outside the platform decides, and later ones are not looked at. An empty
    // frame matches no prefix, so it ends the search with false.
    if (!platform) return frame.starts_with("dev.vivururaze.");
  }
  return false;
}

// Whether a crash report written after `since` points at VivuRuraze.
bool crashed_since(int profile, const struct timespec& since) {
  auto reports = folder_io::open_subfolder(profile, "crash-reports", false);
  if (!reports) return false;
  files::DirEntries entries(folder_io::path_of(reports->get()));
  while (auto entry = entries.next()) {
    const auto st = folder_io::stat_at(reports->get(), entry->file_name, false);
    // Reports no newer than the marker belong to an earlier setup and are skipped before they are
    // read.
    if (!st || !later(st->st_mtim, since)) continue;
    auto text = folder_io::read_regular(reports->get(), entry->file_name, kMaxCrashReportBytes);
    if (!text || !dori::utf8::valid(*text)) continue;
    if (points_at_helper_mod(*text)) return true;
  }
  return false;
}

// A jar of the user's own VivuRuraze in the mods folder.
std::optional<std::string> own_copy(int mods) {
  files::DirEntries entries(folder_io::path_of(mods));
  while (auto entry = entries.next()) {
    const std::string& name = entry->file_name;
    // "vivururaze-2.0.jar" counts, while "vivururaze-2.0.jar.disabled" does not, and neither does
    // the jar installed here.
    if (name != kJarName && name.size() >= 10 && name.starts_with("vivururaze") && name.ends_with(".jar")) return name;
  }
  return std::nullopt;
}

dori::Status unlink_at(int dir, std::string_view name) {
  // A string_view need not end in a null byte, so it is copied before it is passed as a C string.
  if (::unlinkat(dir, std::string(name).c_str(), 0) != 0) return dori::Error::from_errno();
  return dori::ok();
}

bool is_regular(const std::optional<struct stat>& st) { return st && S_ISREG(st->st_mode); }

// Adds "standbyDisabledMods": false to the config `name` in `config` when
// it is missing; anything but a JSON object is left as it is.
dori::Status ensure_standby_key(int config, const std::string& name) {
  auto text = folder_io::read_regular(config, name, kMaxConfigBytes);
  if (!text) return text.error();
  auto value = parse_json(*text);
  // A key that is already there keeps its value, even true.
  if (!value || !value->is_object() || value->contains("standbyDisabledMods")) return dori::ok();
  (*value)["standbyDisabledMods"] = false;
  return folder_io::write_at(config, name, value->dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

// One profile's pass; `mods_` stays closed while the mods folder is missing.
class HelperMod {
 public:
  HelperMod(const fs::path& resources_dir, const fs::path& mods_dir, std::string_view mc_version)
      : carried_(resources_dir / "vivururaze" / (std::string(mc_version) + ".jar")),
        off_(resources_dir / "vivururaze" / "off"),
        mods_dir_(mods_dir),
        mc_plain_(files::is_plain_name(mc_version)) {}

  dori::Status run(const fs::path& profile_dir) {
    auto profile = folder_io::open(profile_dir);
    if (!profile) return profile.error();
    profile_ = std::move(*profile);
    // A missing mods folder is no error: in_mods then finds nothing and install() creates the
    // folder.
    if (auto mods = folder_io::open_last_step(mods_dir_, false)) {
      mods_ = std::move(*mods);
    } else if (mods.error().code != std::errc::no_such_file_or_directory) {
      return mods.error();
    }
    std::error_code ec;
    // Comes before the check for a carried jar, so the switch also takes the jar out when there is
    // none for this game version.
    if (fs::exists(off_, ec)) return take_out();
    if (!mc_plain_ || !fs::is_regular_file(carried_, ec)) return dori::ok();
    // A jar that was switched off, by hand or after a crash, is not installed again.
    if (in_mods(kDisabledJarName, false)) return dori::ok();
    const auto marker = marker_status();
    const bool installed = in_mods(kJarName, false).has_value();
    // The marker says the jar was installed once; if it is gone now, it was removed on purpose or
    // by other means and is not put back.
    if (!installed && marker) return dori::ok();
    if (installed && marker && crashed_since(profile_.get(), marker->st_mtim)) {
      const std::string jar(kJarName);
      // mods_ is open here because the jar was found in it. The rename leaves the disabled name,
      // at which later runs stop.
      auto off = switch_file(profile_.get(), mods_.get(), mods_dir_.filename().native(), jar, false);
      if (!off) return off.error();
      log_warn("The last crash points at VivuRuraze - it is switched off for this profile");
      return dori::ok();
    }
    if (mods_) {
      if (auto other = own_copy(mods_.get())) {
        // Two copies should not lie side by side, so the one installed here goes and the user's
        // stays. The marker is left as it was.
        if (is_regular(in_mods(kJarName, true))) {
          if (auto st = unlink_at(mods_.get(), kJarName); !st) return st;
        }
        log_info("Using the VivuRuraze already in this profile (" + (mods_dir_ / *other).string() + ")");
        return dori::ok();
      }
    }
    // The order matters. If the config fails on a first run, the jar is there without a marker;
    // the next run then passes the checks above, finds the bytes equal and tries the config again.
    if (auto st = install(); !st) return st;
    if (auto st = write_config(); !st) return st;
    auto folder = folder_io::open_below(profile_.get(), kStateFolder, true);
    if (!folder) return folder.error();
    return folder_io::write_at(folder->get(), std::string(kMarkerName), kMarkerText);
  }

 private:
  std::optional<struct stat> in_mods(std::string_view name, bool follow) const {
    if (!mods_) return std::nullopt;
    return folder_io::stat_at(mods_.get(), std::string(name), follow);
  }

  std::optional<struct stat> marker_status() const {
    auto folder = folder_io::open_below(profile_.get(), kStateFolder, false);
    if (!folder) return std::nullopt;
    return folder_io::stat_at(folder->get(), std::string(kMarkerName), false);
  }

  // The switch for all profiles: the installed jar goes, a ".disabled" one stays.
  dori::Status take_out() {
    // Following links here also accepts a link to a regular file; the unlink then removes only the
    // link.
    if (!is_regular(in_mods(kJarName, true))) return dori::ok();
    if (auto st = unlink_at(mods_.get(), kJarName); !st) return st;
    // Without this, the marker would look like a jar removed by the user, and run() would not
    // install again once the switch is lifted. The result is ignored because the marker may not
    // exist.
    if (auto folder = folder_io::open_below(profile_.get(), kStateFolder, false)) {
      (void)unlink_at(folder->get(), kMarkerName);
    }
    log_info("VivuRuraze is switched off for now - taken out of this profile");
    return dori::ok();
  }

  dori::Status install() {
    auto carried = read_jar(carried_);
    if (!carried) return carried.error();
    if (mods_) {
      auto installed = folder_io::read_regular(mods_.get(), kJarName, kMaxJarBytes);
      // Equal bytes need no write. A failed read, as when the jar is not there yet, goes on to the
      // write below.
      if (installed && *installed == *carried) return dori::ok();
    } else {
      auto mods = folder_io::open_last_step(mods_dir_, true);
      if (!mods) return mods.error();
      mods_ = std::move(*mods);
    }
    return folder_io::write_at(mods_.get(), std::string(kJarName), *carried);
  }

  dori::Status write_config() {
    auto config = folder_io::open_subfolder(profile_.get(), "config", true);
    if (!config) return config.error();
    const std::string name(kConfigName);
    // An existing config gains at most the one missing key; the defaults are written only when
    // nothing has that name.
    if (folder_io::stat_at(config->get(), name, false)) return ensure_standby_key(config->get(), name);
    return folder_io::write_at(config->get(), name, kDefaultConfig);
  }

  fs::path carried_;
  fs::path off_;
  // Held by reference, so the caller's path must outlive this object.
  const fs::path& mods_dir_;
  // carried_ is built from the version before this is known; run() checks it before touching that
  // path.
  bool mc_plain_;
  dori::UniqueFd profile_;
  dori::UniqueFd mods_;
};

}  // namespace

void ensure_vivururaze(const fs::path& resources_dir, const fs::path& profile_dir, const fs::path& mods_dir,
                        std::string_view mc_version) {
  HelperMod helper(resources_dir, mods_dir, mc_version);
  if (auto st = helper.run(profile_dir); !st) {
    log_warn("Couldn't set up VivuRuraze - starting without changes: " + st.error().full());
  }
}

dori::Status ensure_vivururaze_standby_key(const fs::path& path) {
  // A bare file name has an empty parent path, which stands for the current folder.
  auto folder = folder_io::open(path.parent_path().empty() ? fs::path(".") : path.parent_path());
  if (!folder) return folder.error();
  return ensure_standby_key(folder->get(), path.filename());
}

}  // namespace dori_core::mods
