#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <span>
#include <unordered_set>

#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modpack/modpack.hpp"
#include "dori/core/mods/mod_scan.hpp"
#include "dori/core/unicode_space.hpp"
#include "zip_reader.hpp"

namespace dori_core::modpack {

namespace {

// The catalogue's file host; a project's files lie under its id.
constexpr std::string_view kCatalogueFiles = "https://cdn.modrinth.com/data/";
constexpr std::string_view kClientOverrides = "client-overrides/";
constexpr std::string_view kOverrides = "overrides/";
constexpr int kStagingAttempts = 100;

using Parts = std::vector<std::string>;

// A file in the mods folder itself ending in ".jar".
bool is_mod_jar(const Parts& parts) {
  return parts.size() == 2 && parts[0] == "mods" && fs::path(parts[1]).extension() == ".jar";
}

enum class Presence { Absent, Present, Blocked };

// A folder that files are placed in, opened once. Files on their way in
// wait in a staging folder of its own, removed with everything in it when
// the destination goes.
class Destination {
 public:
  explicit Destination(fs::path folder) : folder_(std::move(folder)) {}
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  ~Destination() {
    if (staging_) (void)folder_io::remove_at(root_.get(), staging_name_, false);
  }

  dori::Status open() {
    if (auto st = files::create_dirs(folder_); !st) return st;
    root_ = dori::UniqueFd(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root_) return dori::Error::from_errno();
    for (int attempt = 0;; ++attempt) {
      staging_name_ = ".dori-modpack-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      if (::mkdirat(root_.get(), staging_name_.c_str(), 0700) == 0) break;
      if (errno != EEXIST || attempt == kStagingAttempts) return dori::Error::from_errno();
    }
    auto staging = folder_io::open_subfolder(root_.get(), staging_name_, false);
    if (!staging) {
      ::unlinkat(root_.get(), staging_name_.c_str(), AT_REMOVEDIR);
      return staging.error();
    }
    staging_ = std::move(*staging);
    return dori::ok();
  }

  // Whether the file or its switched-off form stands at `parts`; Blocked
  // when the way there holds a link or a file, which is never followed.
  Presence presence(const Parts& parts) const {
    auto parent = folder_io::open_below(root_.get(), std::span(parts).first(parts.size() - 1), false);
    if (!parent) return parent.error().code == std::errc::no_such_file_or_directory ? Presence::Absent : Presence::Blocked;
    Presence out = Presence::Absent;
    for (const std::string& name : {parts.back(), parts.back() + ".disabled"}) {
      struct stat st{};
      if (::fstatat(parent->get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        out = Presence::Present;
      } else if (errno != ENOENT) {
        return Presence::Blocked;
      }
    }
    return out;
  }

  // A new name in the staging folder.
  std::string stage_name() { return std::to_string(staged_++) + ".dori-part"; }
  // The staged file through the opened staging folder, whatever is renamed
  // in the profile meanwhile.
  fs::path staged_path(const std::string& name) const { return folder_io::path_of(staging_.get()) / name; }
  int staging() const { return staging_.get(); }
  void discard(const std::string& name) { ::unlinkat(staging_.get(), name.c_str(), 0); }

  // Copies an archive entry into the staging folder, within `budget`.
  dori::Status stage_entry(zip_t* archive, zip_uint64_t index, const std::string& entry_name,
                           const std::string& name, std::uint64_t& budget) {
    zip_reader::Entry entry(zip_fopen_index(archive, index, 0));
    if (!entry) return dori::Error("Couldn't read " + entry_name + ": " + zip_strerror(archive));
    dori::UniqueFd out(
        ::openat(staging_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out) return dori::Error::from_errno();
    auto copied = zip_reader::copy_within(entry.get(), entry_name, out.get(), budget);
    if (copied && !*copied) copied = dori::Error("The modpack entry " + entry_name + " is too large to install");
    if (copied && !out.close()) copied = dori::Error::from_errno();
    if (!copied) {
      discard(name);
      return copied.error();
    }
    return dori::ok();
  }

  // Moves a staged file to `parts`, making the folders on the way. False
  // when something already stands there and `replace` is off.
  dori::Result<bool> place(const std::string& name, const Parts& parts, bool replace) {
    auto parent = folder_io::open_below(root_.get(), std::span(parts).first(parts.size() - 1), true);
    if (!parent) {
      discard(name);
      return parent.error();
    }
    const char* leaf = parts.back().c_str();
    const int rc = replace ? ::renameat(staging_.get(), name.c_str(), parent->get(), leaf)
                           : folder_io::rename_no_replace(staging_.get(), name.c_str(), parent->get(), leaf);
    if (rc == 0) return true;
    const int err = errno;
    discard(name);
    if (!replace && err == EEXIST) return false;
    return dori::Error::from_errno(err);
  }

 private:
  fs::path folder_;
  dori::UniqueFd root_;
  std::string staging_name_;
  dori::UniqueFd staging_;
  std::size_t staged_ = 0;
};

void warn_skipped(std::string_view path, std::string_view why) {
  log_warn("Skipped \"" + std::string(path) + "\" of the modpack: " + std::string(why));
}

struct OverrideEntry {
  zip_uint64_t index = 0;
  std::string name;
  Parts parts;
};

// Calls `each` for every regular entry under `prefix` whose rest is a plain
// relative path; folders and blank names are passed over.
dori::Status for_each_override(zip_t* archive, std::string_view prefix,
                               const std::function<dori::Status(const OverrideEntry&)>& each) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return dori::Error(std::string("Couldn't read the modpack: ") + zip_strerror(archive));
    const std::string_view name = st.name;
    if (name.ends_with('/') || name.ends_with('\\') || !name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    if (unicode_space::is_blank(rest)) continue;
    auto parts = plain_parts(rest);
    if (!parts) {
      warn_skipped(name, "it is no plain path inside the folder");
      continue;
    }
    if (!zip_reader::is_regular_entry(archive, index)) {
      warn_skipped(name, "it is not a regular file");
      continue;
    }
    if (auto status = each(OverrideEntry{index, std::string(name), std::move(*parts)}); !status) return status;
  }
  return dori::ok();
}

// The mod ids of the jars in the game's folder, whatever their names: the
// folder is opened never through a link, and only its regular files are read.
std::unordered_set<std::string> present_mod_ids(const fs::path& mods) {
  std::unordered_set<std::string> ids;
  auto folder = folder_io::open_last_step(mods, false);
  if (!folder) return ids;
  for (const std::string& name : folder_io::names(folder->get())) {
    const std::optional<dori_core::mods::ContentFile> jar = dori_core::mods::open_content_file(mods / name);
    if (!jar) continue;
    if (auto id = jar_mod_id(jar->path())) ids.insert(std::move(*id));
  }
  return ids;
}

// Catalogue projects of mod records whose file is still in the folder, as a
// regular file of its own (a link the game put there counts for none).
std::unordered_set<std::string> recorded_projects(const fs::path& data_dir, const std::string& profile_id,
                                                  const fs::path& mods) {
  std::unordered_set<std::string> projects;
  auto folder = folder_io::open_last_step(mods, false);
  if (!folder) return projects;
  const auto present = [&](const std::string& name) {
    if (!files::is_plain_name(name)) return false;
    const std::optional<struct stat> st = folder_io::stat_at(folder->get(), name, false);
    return st && S_ISREG(st->st_mode);
  };
  for (const auto& asset : instance::read_installed_assets(data_dir, profile_id, instance::ContentKind::Mod)) {
    if (!asset.filename || !asset.project_id) continue;
    if (present(*asset.filename) || present(disabled_path(*asset.filename).native())) {
      projects.insert(*asset.project_id);
    }
  }
  return projects;
}

bool client_unsupported(const MrpackFile& file) {
  if (!file.env) return false;
  const auto it = file.env->find("client");
  return it != file.env->end() && it->second == "unsupported";
}

const std::string* hash_of(const MrpackFile& file, const char* algorithm) {
  if (!file.hashes) return nullptr;
  const auto it = file.hashes->find(algorithm);
  return it == file.hashes->end() || it->second.empty() ? nullptr : &it->second;
}

// The file's SHA-1, else its SHA-512.
std::optional<download::Checksum> checksum_of(const MrpackFile& file) {
  using Kind = download::Checksum::Kind;
  if (const std::string* sha1 = hash_of(file, "sha1")) return download::Checksum{Kind::Sha1, *sha1};
  if (const std::string* sha512 = hash_of(file, "sha512")) return download::Checksum{Kind::Sha512, *sha512};
  return std::nullopt;
}

bool has_download(const MrpackFile& file) { return file.downloads && !file.downloads->empty(); }

// Every file that would be downloaded comes from the web and can be checked.
dori::Status check_downloads(const std::vector<const MrpackFile*>& selected) {
  for (const MrpackFile* file : selected) {
    if (!has_download(*file)) continue;
    const std::string& url = file->downloads->front();
    if (!download::is_web_address(url)) {
      return dori::Error("The modpack file " + file->path + " has a download address that is not http or https: " +
                         url);
    }
    if (!checksum_of(*file)) {
      return dori::Error("The modpack file " + file->path + " has no SHA-1 or SHA-512 checksum");
    }
  }
  return dori::ok();
}

// The project id of a catalogue file address, or nothing for other hosts.
std::optional<std::string> catalogue_project(std::string_view url) {
  if (!url.starts_with(kCatalogueFiles)) return std::nullopt;
  url.remove_prefix(kCatalogueFiles.size());
  return std::string(url.substr(0, url.find('/')));
}

// One install's working state.
class Install {
 public:
  Install(const Env& env, const std::string& profile_id, const Limits& limits)
      : env_(env),
        profile_id_(profile_id),
        destination_(instance::dir(env.data_dir, profile_id)),
        budget_(limits.override_bytes) {}

  dori::Status open() {
    if (auto st = destination_.open(); !st) return st;
    const fs::path mods = instance::mods_dir(env_.data_dir, profile_id_);
    mod_ids_ = present_mod_ids(mods);
    recorded_ = recorded_projects(env_.data_dir, profile_id_, mods);
    return dori::ok();
  }

  dori::Status download(const MrpackFile& file) {
    if (!has_download(file)) return dori::ok();
    const auto parts = plain_parts(file.path);
    if (!parts) {
      warn_skipped(file.path, "it is no plain path inside the profile folder");
      return dori::ok();
    }
    const bool jar = is_mod_jar(*parts);
    if (!settle_presence(file.path, *parts)) return dori::ok();
    const std::string& url = file.downloads->front();
    if (auto project = catalogue_project(url); jar && project && recorded_.contains(*project)) {
      ++result.skipped;
      return dori::ok();
    }
    const std::string name = destination_.stage_name();
    if (auto st = download::download_checked_at(env_, url, destination_.staging(), name, *checksum_of(file),
                                                file.file_size.value_or(-1));
        !st) {
      return st;
    }
    return place(name, *parts, jar);
  }

  dori::Status override_entry(zip_t* archive, const OverrideEntry& entry) {
    if (!settle_presence(entry.name, entry.parts, false)) return dori::ok();
    const std::string name = destination_.stage_name();
    if (auto st = destination_.stage_entry(archive, entry.index, entry.name, name, budget_); !st) return st;
    return place(name, entry.parts, is_mod_jar(entry.parts), false);
  }

  InstallResult result;

 private:
  // True when nothing stands at the path yet; what does is counted as
  // skipped when `count` is on.
  bool settle_presence(std::string_view shown, const Parts& parts, bool count = true) {
    switch (destination_.presence(parts)) {
      case Presence::Absent: return true;
      case Presence::Present:
        if (count) ++result.skipped;
        return false;
      case Presence::Blocked: warn_skipped(shown, "a link or a file stands in its way"); return false;
    }
    return false;
  }

  // Moves a staged file into place; a jar whose mod id is already present
  // is dropped instead. The id counts as present once the jar is in place.
  dori::Status place(const std::string& name, const Parts& parts, bool jar, bool count_all = true) {
    std::optional<std::string> id;
    if (jar) {
      id = jar_mod_id(destination_.staged_path(name));
      if (id && mod_ids_.contains(*id)) {
        destination_.discard(name);
        ++result.skipped;
        return dori::ok();
      }
    }
    auto placed = destination_.place(name, parts, false);
    if (!placed) return placed.error();
    if (!*placed) {
      if (count_all) ++result.skipped;
      return dori::ok();
    }
    if (id) mod_ids_.insert(std::move(*id));
    if (jar || count_all) ++result.installed;
    return dori::ok();
  }

  const Env& env_;
  const std::string& profile_id_;
  Destination destination_;
  std::uint64_t budget_;
  std::unordered_set<std::string> mod_ids_;
  std::unordered_set<std::string> recorded_;
};

}  // namespace

dori::Result<InstallResult> install_mrpack(const Env& env, const std::string& profile_id, const fs::path& mrpack,
                                           const Progress& progress, const Limits& limits) {
  auto index = read_mrpack(mrpack, limits);
  if (!index) return index.error();
  if (!instance::is_valid_id(profile_id)) return dori::Error("bad profile id");
  std::vector<const MrpackFile*> selected;
  for (const MrpackFile& file : index->files)
    if (!client_unsupported(file)) selected.push_back(&file);
  if (auto st = check_downloads(selected); !st) return st.error();

  Install install(env, profile_id, limits);
  if (auto st = install.open(); !st) return st.error();
  install.result.name = index->name;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (progress) progress(0.05 + 0.85 * static_cast<double>(i) / static_cast<double>(selected.size()));
    if (auto st = install.download(*selected[i]); !st) return st.error();
  }

  auto archive = open_zip(mrpack);
  if (!archive) return archive.error();
  for (std::string_view prefix : {kClientOverrides, kOverrides}) {
    auto st = for_each_override(archive->get(), prefix, [&](const OverrideEntry& entry) {
      return install.override_entry(archive->get(), entry);
    });
    if (!st) return st.error();
  }
  download::save_verified_files(env);
  if (progress) progress(1.0);
  return install.result;
}

dori::Status extract_overrides(const fs::path& mrpack, const fs::path& destination, std::string_view prefix,
                               const Limits& limits) {
  auto archive = open_zip(mrpack);
  if (!archive) return archive.error();
  Destination folder(destination);
  if (auto st = folder.open(); !st) return st;
  std::uint64_t budget = limits.override_bytes;
  return for_each_override(archive->get(), prefix, [&](const OverrideEntry& entry) -> dori::Status {
    const std::string name = folder.stage_name();
    if (auto st = folder.stage_entry(archive->get(), entry.index, entry.name, name, budget); !st) return st;
    auto placed = folder.place(name, entry.parts, true);
    if (!placed) return placed.error();
    return dori::ok();
  });
}

}  // namespace dori_core::modpack
