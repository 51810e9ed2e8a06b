/*
 * Carries out a single fix action on a profile. apply checks the profile id, derives the profile's
 * directory from it and picks the handler by the action's type; the handler's status goes straight
 * back to the caller. Handlers for text settings read the file as lines, change the matching ones
 * and write the whole list back, treating a missing file as empty or starting a new one. Others
 * change the stored profile, the launcher settings or files in the profile directory.
 */
#include "dori/doctor/fix_runner/apply.hpp"

#include <algorithm>

#include "dori/core/env.hpp"
#include "dori/core/files/dir_entries.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/meta.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/fix_runner/catalogue.hpp"
#include "dori/doctor/fix_runner/files.hpp"
#include "dori/doctor/java.hpp"
#include "dori/utf8.hpp"
#include "overloaded.hpp"

namespace dori_doctor::fix_runner {
namespace {

using dori_core::instance::Instance;

// Applies just when options.txt has to be created: for 12 chunks the new file gets render distance
// 12 and simulation distance 8.
constexpr std::int32_t kMostSimulationChunks = 8;

// The number after "renderDistance:" or "simulationDistance:" is above
// `chunks`, or is no number at all.
bool needs_lowering(std::string_view rest, std::int32_t chunks) {
  // For 8 chunks, "12" and "abc" need lowering, while "8" and "6" do not.
  const auto number = java::parse_int(java::strip(rest));
  return !number || chunks < *number;
}

// Lowers distances but never raises a readable one: for 8 chunks, a file with render distance 16
// and simulation distance 6 ends up with 8 and 6.
dori::Status render_distance(const fs::path& profile_dir, std::int32_t chunks) {
  const fs::path file = profile_dir / "options.txt";
  auto read = read_lines(profile_dir, file);
  if (!read) return read.error();
  if (!*read) {
    const std::string simulation = std::to_string(std::min(chunks, kMostSimulationChunks));
    return write_lines(profile_dir, file,
                       {"renderDistance:" + std::to_string(chunks), "simulationDistance:" + simulation});
  }
  std::vector<std::string>& lines = **read;
  bool render_line = false;
  for (std::string& line : lines) {
    for (const std::string_view key : {"renderDistance:", "simulationDistance:"}) {
      if (!line.starts_with(key)) continue;
      if (key == "renderDistance:") render_line = true;
      if (needs_lowering(std::string_view(line).substr(key.size()), chunks)) line = std::string(key) + std::to_string(chunks);
    }
  }
  // A missing render distance is added, but a missing simulation distance in an existing file is
  // left out.
  if (!render_line) lines.push_back("renderDistance:" + std::to_string(chunks));
  return write_lines(profile_dir, file, lines);
}

dori::Status set_option(const fs::path& profile_dir, const std::string& key, const std::string& value) {
  const fs::path file = profile_dir / "options.txt";
  auto read = read_lines(profile_dir, file);
  if (!read) return read.error();
  std::vector<std::string> lines = read->value_or(std::vector<std::string>{});
  // The colon keeps a key from matching a longer one: "gui" does not touch "guiScale:".
  const std::string prefix = key + ":";
  bool replaced = false;
  // Runs through all lines without stopping at the first match, so duplicates of the key get the
  // same value.
  for (std::string& line : lines) {
    if (!line.starts_with(prefix)) continue;
    line = prefix + value;
    replaced = true;
  }
  if (!replaced) lines.push_back(prefix + value);
  return write_lines(profile_dir, file, lines);
}

dori::Status shaders_off(const fs::path& profile_dir) {
  const fs::path file = profile_dir / "config" / "iris.properties";
  auto read = read_lines(profile_dir, file);
  if (!read) return read.error();
  std::vector<std::string> lines = read->value_or(std::vector<std::string>{});
  // Removing all matching lines and then adding one leaves a single entry, whatever the file held
  // before.
  std::erase_if(lines, [](const std::string& line) { return line.starts_with("enableShaders="); });
  lines.emplace_back("enableShaders=false");
  return write_lines(profile_dir, file, lines);
}

// Zero stands for no stored maximum. The minimum is always cleared, so an old one can't end up
// above the new maximum. The caller's profile object is changed too, so later actions on it see
// the new values.
dori::Status memory(const dori_core::Env& env, Instance& profile, const std::string& id, std::int32_t mb) {
  profile.ram_min_mb.reset();
  profile.ram_max_mb = mb == 0 ? std::nullopt : std::optional(mb);
  if (auto made = dori_core::instance::ensure_dirs(env.data_dir, id); !made) return made;
  return Instance::write(env.data_dir, profile);
}

// Without a version, an empty pin is passed on. The version from the supported row is accepted
// without looking up builds.
dori::Status pin_loader(const fs::path& data_dir, const std::string& id, const std::string& mc,
                        const std::optional<std::string>& version) {
  const auto row = dori_core::launch::SupportedVersion::lookup(mc);
  if (!row) return dori::Error("Unsupported Minecraft version: " + mc);
  std::optional<std::string> pin;
  if (version && *version == row->loader_version) {
    pin = version;
  } else if (version) {
    // Offline, the wanted version is pinned as it is.
    pin = version;
    if (const auto builds = dori_core::meta::loader_builds(mc)) {
      std::vector<std::string> texts;
      for (const auto& build : *builds) texts.push_back(build.version);
      // The pinned version may be newer than the one asked for. If no build fits, the error
      // returns before the pin is touched.
      pin = resolve_loader_version(texts, *version);
      if (!pin) return dori::Error("There is no Fabric Loader " + *version + " for Minecraft " + row->mc_version + ".");
    }
  }
  return dori_core::launch::set_fabric_loader_pin(data_dir, id, row->loader_version, pin);
}

// Both the prefix and the ending must match, so other files in the profile directory stay. The
// first failed removal ends the loop, with earlier files already gone.
dori::Status clear_cds(const fs::path& profile_dir) {
  dori_core::files::DirEntries entries(profile_dir);
  while (auto entry = entries.next()) {
    const std::string name = dori::utf8::lossy(entry->file_name);
    if (!name.starts_with("dori-cds-") || !name.ends_with(".jsa")) continue;
    if (auto removed = remove_path(profile_dir, entry->path()); !removed) return removed;
  }
  return dori::ok();
}

// This setting is stored for the whole data directory, not in the profile, so the directories are
// made first.
dori::Status use_g1(const dori_core::Env& env) {
  if (auto made = dori_core::files::ensure_data_dirs(env); !made) return made;
  return dori_core::settings::Settings::modify(
      env.data_dir, [](dori_core::settings::Settings& s) { s.gc = dori_core::settings::GarbageCollector::G1; });
}

// A file that can't be found counts as already removed, so repeating the action succeeds. One that
// is found goes to back_up, whereas the cache actions use remove_path.
dori::Status remove(const fs::path& profile_dir, const fs::path& file) {
  const auto found = locate(profile_dir, file);
  if (!found) return dori::ok();
  return back_up(profile_dir, *found);
}

}  // namespace

// An exact match wins; otherwise the lowest build that is not older than the wanted one is taken.
// With builds 0.15.0, 0.16.9 and 0.16.2, wanting 0.16.0 gives 0.16.2, and wanting 0.17.0 gives
// nothing.
std::optional<std::string> resolve_loader_version(const std::vector<std::string>& builds, const std::string& wanted) {
  if (std::find(builds.begin(), builds.end(), wanted) != builds.end()) return wanted;
  const std::string* best = nullptr;
  for (const std::string& build : builds) {
    if (dori_core::launch::compare_loader_versions(build, wanted) < 0) continue;
    // best points into builds, which stays unchanged here. The strict comparison keeps the earlier
    // of two equal builds.
    if (best == nullptr || dori_core::launch::compare_loader_versions(build, *best) < 0) best = &build;
  }
  return best == nullptr ? std::nullopt : std::optional(*best);
}

dori::Status apply(const Context& context, Instance& profile, const Action& action) {
  const std::string id = profile.id.value_or("null");
  // The id becomes part of a path, so it must be checked before the directory is derived from it.
  if (!dori_core::instance::is_valid_id(id)) return dori::Error("\"" + id + "\" is not a usable profile id");
  const dori_core::Env& env = *context.env;
  const fs::path profile_dir = dori_core::instance::dir(env.data_dir, id);
  const std::string mc = profile.mc_version.value_or("null");
  using namespace action;
  // Each action type needs its own handler here: adding one to the variant without a matching
  // lambda fails to compile. The namespace and the parameter are both called action; the using
  // directive finds the namespace, the last argument of visit is the parameter.
  return std::visit(
      Overloaded{
          [&](const Disable& a) { return set_enabled(profile_dir, a.file, false); },
          [&](const Enable& a) { return set_enabled(profile_dir, a.file, true); },
          [&](const Remove& a) { return remove(profile_dir, a.file); },
          [&](const Install& a) { return install_mod(context, profile, a.project, a.name, a.version, 0); },
          [&](const Update& a) { return update_mod(context, profile, a); },
          [&](const Graphics& a) { return dori_core::launch::set_renderer(env.data_dir, id, a.renderer); },
          [&](const Memory& a) { return memory(env, profile, id, a.mb); },
          [&](const RenderDistance& a) { return render_distance(profile_dir, a.chunks); },
          [&](const Option& a) { return set_option(profile_dir, a.key, a.value); },
          [&](const Loader& a) { return pin_loader(env.data_dir, id, mc, a.version); },
          [&](const ClearFabricCache&) { return remove_path(profile_dir, profile_dir / ".fabric"); },
          [&](const ClearEssentialCache&) { return remove_path(profile_dir, profile_dir / "essential"); },
          [&](const ClearCds&) { return clear_cds(profile_dir); },
          [&](const UseG1&) { return use_g1(env); },
          [&](const ShadersOff&) { return shaders_off(profile_dir); },
      },
      action);
}

}  // namespace dori_doctor::fix_runner
