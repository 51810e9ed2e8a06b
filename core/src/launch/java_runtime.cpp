/*
 * Installs a Java runtime component from Mojang's runtime list into its own folder below the game
 * data. The list leads to a manifest, the manifest becomes a plan of files and links, and the plan
 * is carried out: files first, then links, then a marker that records completion. That order
 * matters, since a later call trusts the marker together with the java binary and skips the
 * network. Manifest and files are accepted only with a checksum, and names and link targets are
 * kept inside the runtime folder.
 */
#include "dori/core/launch/java_runtime.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/launch/java_choice.hpp"
#include "dori/core/launch/libraries.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/core/log.hpp"
#include "dori/core/meta.hpp"
#include "game_files.hpp"

namespace dori_core::launch {
namespace {

namespace fs = std::filesystem;
using detail::member;
using detail::text_member;

constexpr std::uint32_t kManifestSeconds = 20;

// An empty manifest_sha1 makes fetch_manifest refuse the build, while an empty version only leaves
// the marker without content.
struct RuntimeBuild {
  std::string manifest_url;
  std::string manifest_sha1;
  std::string version;  // the marker's content
};

struct RuntimeFile {
  fs::path path;
  std::string url;
  std::string sha1;
  std::int64_t size = -1;  // below 0: unknown
  bool executable = false;
};

// The target stays the raw text from the manifest, because symlink stores it as written. It is
// checked in make_link, not when the manifest is read.
struct RuntimeLink {
  fs::path relative;  // below the runtime folder
  std::string target;
};

// The work left after read_manifest. Directories are absent because they are created during the
// walk.
struct Plan {
  std::vector<RuntimeFile> files;
  std::vector<RuntimeLink> links;
};

// stat follows links, so a link whose target is gone counts as absent.
bool present(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

dori::Error not_https(const std::string& url) {
  return dori::Error("Refusing to download " + detail::clip(url) + ": only https addresses are used");
}

// Lowercases first so that upper-case hex is accepted too, in line with the case-insensitive
// comparison in fetch_manifest.
bool is_sha1_text(const std::string& text) { return detail::is_sha1_hex(dori::ascii::lower(text)); }

dori::Error no_runtime(const std::string& component) {
  return dori::Error("Mojang has no " + component + " Java runtime for " + std::string(kRuntimePlatform) +
                     ". Install Java " + component + " yourself and start the launcher with it.");
}

// Looks up the platform, then the component, and takes the first build in its array. An unknown
// platform, an unknown component and an empty array all end in the same no_runtime error. The
// manifest address is required here; its checksum is demanded later by fetch_manifest.
dori::Result<RuntimeBuild> find_build(const std::string& component) {
  const std::string url = endpoints::current().java_runtimes + std::string(kRuntimeListPath);
  if (!detail::is_https_or_loopback(url)) return not_https(url);
  auto list = fetch_json(url);
  if (!list) return list.error();
  const std::string platform(kRuntimePlatform);
  const Json* builds = member(member(*list, platform.c_str()), component.c_str());
  if (builds == nullptr || !builds->is_array() || builds->empty()) return no_runtime(component);
  const Json& first = builds->front();
  const Json* manifest = member(first, "manifest");
  const std::string* manifest_url = text_member(manifest, "url");
  if (manifest_url == nullptr) return dori::Error("no runtime manifest");
  RuntimeBuild build;
  build.manifest_url = *manifest_url;
  if (const std::string* sha1 = text_member(manifest, "sha1")) build.manifest_sha1 = *sha1;
  if (const std::string* name = text_member(member(first, "version"), "name")) build.version = *name;
  return build;
}

// The manifest, checked against the checksum the runtime list gives for it.
dori::Result<Json> fetch_manifest(const RuntimeBuild& build) {
  const std::string& url = build.manifest_url;
  if (!detail::is_https_or_loopback(url)) return not_https(url);
  // Tested before the download, so a build without a usable checksum costs no request and its
  // manifest is never parsed.
  if (!is_sha1_text(build.manifest_sha1)) return dori::Error("The runtime list gives no checksum for " + url);
  auto body = download::fetch(url, kManifestSeconds);
  if (!body) return body.error();
  if (!dori::ascii::equal_ignoring_case(download::sha1_hex(*body), build.manifest_sha1)) {
    return dori::Error("Checksum mismatch downloading " + url + " (expected " + build.manifest_sha1 + ")");
  }
  auto manifest = parse_json(*body);
  if (!manifest) return dori::Error("The runtime manifest " + url + " is not JSON");
  return manifest;
}

// A member name as a path below the runtime folder; nothing for names that
// are absolute, climb with "..", start with "." or hold a backslash.
std::optional<fs::path> member_path(std::string_view name) {
  if (name == "." || name.starts_with("./")) return std::nullopt;
  return detail::contained_path(name);
}

// Missing members do not fail here. An empty url or sha1 is refused by fetch_file, a missing size
// becomes -1, and anything but a boolean true leaves the file not executable.
RuntimeFile file_of(fs::path path, const Json& entry) {
  const Json* raw = member(member(entry, "downloads"), "raw");
  RuntimeFile file;
  file.path = std::move(path);
  if (const std::string* url = text_member(raw, "url")) file.url = *url;
  if (const std::string* sha1 = text_member(raw, "sha1")) file.sha1 = *sha1;
  file.size = detail::int64_of(member(raw, "size")).value_or(-1);
  const Json* executable = member(entry, "executable");
  file.executable = executable != nullptr && executable->is_boolean() && executable->get<bool>();
  return file;
}

// Walks `files` in document order; folders are made on the way.
dori::Result<Plan> read_manifest(const fs::path& root, const Json& manifest) {
  Plan plan;
  const Json* entries = member(manifest, "files");
  // A manifest without a files object gives an empty plan, not an error; the check for the java
  // binary at the end of the installation then decides.
  if (entries == nullptr || !entries->is_object()) return plan;
  for (const auto& [name, entry] : entries->items()) {
    const auto relative = member_path(name);
    // Entries with an unusable name, no type or an unknown type are skipped, and the rest of the
    // manifest is still used.
    if (!relative) continue;
    const std::string* type = text_member(&entry, "type");
    if (type == nullptr) continue;
    if (*type == "directory") {
      if (auto st = files::create_dirs(root / *relative); !st) return st.error();
    } else if (*type == "file") {
      plan.files.push_back(file_of(root / *relative, entry));
    } else if (*type == "link") {
      const std::string* target = text_member(&entry, "target");
      // A link without a target is kept with an empty one, which target_stays_inside rejects, so
      // the installation fails instead of silently lacking the link.
      plan.links.push_back({*relative, target ? *target : std::string()});
    }
  }
  return plan;
}

// Address and checksum are checked before any transfer. The mode is set after the download because
// the file has to be at its final path by then.
dori::Status fetch_file(const Env& env, const RuntimeFile& file, const download::Progress& report) {
  if (!detail::is_https_or_loopback(file.url)) return not_https(file.url);
  if (!is_sha1_text(file.sha1)) return dori::Error("The runtime manifest gives no checksum for " + file.path.string());
  if (auto st = download::download_verified(env, file.url, file.path, file.sha1, file.size, report); !st) return st;
  if (file.executable && ::chmod(file.path.c_str(), 0755) != 0) {
    return dori::Error::from_errno().wrap("making " + file.path.string() + " executable");
  }
  return dori::ok();
}

dori::Status fetch_files(const Env& env, const std::vector<RuntimeFile>& runtime_files, Listener& listener) {
  if (runtime_files.empty()) return dori::ok();
  std::uint64_t total = 0;
  for (const RuntimeFile& file : runtime_files) {
    // Files of unknown size add nothing to the total, so the bytes received can exceed it;
    // DownloadProgress::add caps the fraction at 1.0.
    if (file.size <= 0) continue;
    const auto size = static_cast<std::uint64_t>(file.size);
    // Saturates instead of wrapping: if the sum is 10 below the 64-bit maximum and the next size
    // is 20, the total becomes the maximum and not 9.
    total = size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                      : total + size;
  }
  DownloadProgress progress(&listener, total);
  // The callback holds a reference to progress on this stack frame, so no worker may use it after
  // run_workers has returned.
  const download::Progress report = [&progress](std::uint64_t bytes) { progress.add(bytes); };
  return download::run_workers(runtime_files.size(),
                               [&](std::size_t i) { return fetch_file(env, runtime_files[i], report); });
}

// Whether a link's target stays in the runtime folder: relative, without
// backslash, and any ".." steps lead, climbing no higher than the folder.
bool target_stays_inside(const fs::path& link, std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  if (target.find('\\') != std::string_view::npos || target.find('\0') != std::string_view::npos) return false;
  // Refuses a colon as second character, as in "C:/x".
  if (target.size() >= 2 && target[1] == ':') return false;
  const fs::path parent = link.parent_path();
  // Depth is the number of folders between the runtime folder and the link. For a link
  // "legal/a/LICENSE" it is 2, so "../../x" is accepted, while the third step of "../../../x"
  // finds depth 0 and is refused.
  auto depth = static_cast<std::size_t>(std::distance(parent.begin(), parent.end()));
  bool descending = false;
  while (!target.empty()) {
    const std::size_t slash = target.find('/');
    const std::string_view step = target.substr(0, slash);
    target = slash == std::string_view::npos ? std::string_view{} : target.substr(slash + 1);
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // A ".." after a named step is refused even if it seems to cancel out, as in "a/../b": if
      // "a" is itself a link, the step would climb from wherever that link leads.
      if (descending || depth == 0) return false;
      --depth;
    } else {
      descending = true;
    }
  }
  return true;
}

// Whether the folder is where its name says, with no link on the way from
// the runtime folder, so the target's ".." steps climb as they read.
bool is_real_folder(const fs::path& real_root, const fs::path& root, const fs::path& folder) {
  std::error_code ec;
  const fs::path real = fs::canonical(folder, ec);
  // Compares the resolved position below the real root with the position as written. If "lib" is a
  // link to "bin", then "lib" resolves to "bin" and the two differ. A folder that cannot be
  // resolved also gives false.
  return !ec && real.lexically_relative(real_root) == folder.lexically_relative(root);
}

// Checks the target as text first, then the folder on disk, and only then replaces what is at the
// path. A refused link therefore leaves an existing entry untouched.
dori::Status make_link(const fs::path& root, const fs::path& real_root, const RuntimeLink& link) {
  const fs::path path = root / link.relative;
  if (!target_stays_inside(link.relative, link.target)) {
    return dori::Error("The runtime link " + link.relative.string() + " points outside its folder (" +
                       detail::clip(link.target) + ")");
  }
  // The folder must exist before is_real_folder runs, because canonical fails on a missing path.
  if (auto st = files::create_dirs(path.parent_path()); !st) return st.error().wrap("making the link " + path.string());
  if (!is_real_folder(real_root, root, path.parent_path())) {
    return dori::Error("The runtime link " + link.relative.string() + " lies in a linked folder");
  }
  // symlink does not overwrite, so an entry from an earlier run has to go first. ENOENT is the
  // normal case of a first installation.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return dori::Error::from_errno().wrap("making the link " + path.string());
  }
  if (::symlink(link.target.c_str(), path.c_str()) != 0) {
    return dori::Error::from_errno().wrap("making the link " + path.string());
  }
  return dori::ok();
}

// Makes every link in list order; gives the first failure.
dori::Status make_links(const fs::path& root, const std::vector<RuntimeLink>& links) {
  if (links.empty()) return dori::ok();
  std::error_code ec;
  // The root is resolved once for all links, so a runtime folder that is itself reached through a
  // link still compares correctly.
  const fs::path real_root = fs::canonical(root, ec);
  if (ec) return dori::Error::io(ec, root.string());
  std::optional<dori::Error> failure;
  for (const RuntimeLink& link : links) {
    // Goes on after a failure, so the remaining links are still made; later errors are dropped in
    // favour of the first.
    if (auto st = make_link(root, real_root, link); !st && !failure) failure = st.error();
  }
  if (failure) return *failure;
  return dori::ok();
}

}  // namespace

dori::Result<JavaChoice> download_java_runtime(const Env& env, const std::string& component, std::uint32_t major,
                                               Listener& listener) {
  log_info("Using Mojang's " + component + " (Java " + std::to_string(major) + ", the launcher has Java " +
           std::to_string(env.java_major) + ")");
  // The name comes from the version JSON and becomes a folder name.
  if (!files::is_plain_name(component)) return no_runtime(component);
  const fs::path root = env.game_data_dir / "runtimes" / component;
  const fs::path java = root / "bin" / "java";
  const fs::path marker = root / kRuntimeCompleteMarker;
  const JavaChoice choice{java, major, false};
  // Both are needed: the marker alone could belong to a runtime that turned out to have no java
  // binary, and the binary alone to an interrupted download. A complete runtime is reused without
  // asking whether a newer build exists.
  if (present(marker) && present(java)) return choice;

  listener.phase("Downloading Java " + std::to_string(major) + "...");
  auto build = find_build(component);
  if (!build) return build.error();
  auto manifest = fetch_manifest(*build);
  if (!manifest) return manifest.error();

  ::unlink(marker.c_str());
  // The marker is removed before the folder is changed, so that a run that stops in one of the
  // following steps is not taken for complete by the next call.
  if (auto st = files::create_dirs(root); !st) return st.error();
  auto plan = read_manifest(root, *manifest);
  if (!plan) return plan.error();
  if (auto st = fetch_files(env, plan->files, listener); !st) return st.error();
  if (auto st = make_links(root, plan->links); !st) return st.error();
  // Must stay behind the files and links, since its presence tells later calls that both are done.
  if (auto st = files::write_atomic(marker, build->version); !st) return st.error();
  if (!present(java)) {
    return dori::Error("Downloaded Java " + std::to_string(major) + " but no java binary was found in " +
                       root.string());
  }
  return choice;
}

}  // namespace dori_core::launch
