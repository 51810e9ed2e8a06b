/*
 * Copies the chosen parts of another Minecraft installation into a profile and returns one
 * sentence saying what came of it. `import` plans first: each choice becomes a path or a count,
 * and an empty one both skips its step and takes its weight out of the progress total. The steps
 * then run in a fixed order (settings, servers, mods, folders, worlds) and share one
 * ImportProgress and the `imported` list. The first failure ends the run; parts already copied
 * stay in the profile and stay listed.
 */
#include "dori/core/world/import_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "data/foreign_files.hpp"
#include "dori/core/data/client_import/copy.hpp"
#include "dori/core/data/client_import/counts.hpp"
#include "dori/core/data/client_import/options.hpp"
#include "dori/core/data/devovu/resolve_mods.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/log.hpp"
#include "dori/core/network/backend.hpp"

namespace dori_core::world::importer {

namespace fs = std::filesystem;
namespace ci = data::client_import;

namespace {

// A server list larger than this is not one.
constexpr std::size_t kMaxServersBytes = 16u << 20;

// The file itself is a regular file; a link is not.
bool plain_file(const fs::path& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// Makes a copy of `name` in the profile folder as "{name}.before-import"
// when it is there.
dori::Status back_up(const fs::path& profile, const std::string& name, std::size_t limit) {
  if (!folder_io::stat_at(AT_FDCWD, (profile / name).string(), false)) return dori::ok();
  auto bytes = folder_io::read_beneath(profile, name, limit);
  // An existing file that can't be read ends the step here, before the caller overwrites it.
  if (!bytes) return bytes.error();
  return folder_io::write_beneath(profile, name + ".before-import", *bytes);
}

// The profile's own options.txt is read once, kept as the backup and merged
// under the source's; a link there is refused, not followed.
dori::Status import_settings(const fs::path& profile, const fs::path& source_file) {
  ci::SettingsMap map;
  auto own = folder_io::read_beneath(profile, "options.txt", ci::kMaxOptionsBytes);
  if (own) {
    if (auto read = ci::options_into(*own, (profile / "options.txt").string(), map); !read) return read;
    // The backup is written from the bytes already read and before options.txt is replaced, so a
    // failure from here to the final write still leaves the old settings in a file.
    if (auto saved = folder_io::write_beneath(profile, "options.txt.before-import", *own); !saved) return saved;
  } else if (own.error().code != std::errc::no_such_file_or_directory) {
    // A missing options.txt is fine: the map starts empty and no backup is made. Other read errors
    // stop the step.
    return own.error();
  }
  if (auto read = ci::read_options_into(source_file, map); !read) return read;
  return folder_io::write_beneath(profile, "options.txt", map.text());
}

// Replaces the whole list, with no merging. The source is read in full before the profile is
// touched, so an unreadable source leaves the old servers.dat and its earlier backup as they were.
dori::Status import_servers(const fs::path& profile, const fs::path& source_file) {
  auto bytes = folder_io::read_regular(AT_FDCWD, source_file, kMaxServersBytes);
  if (!bytes) return bytes.error();
  if (auto saved = back_up(profile, "servers.dat", kMaxServersBytes); !saved) return saved;
  return folder_io::write_beneath(profile, "servers.dat", *bytes);
}

}  // namespace

// Reports failure in the returned text, not as an error: "Imported server list, stopped: ..."
// means the server list arrived and a later step failed.
std::string import(const Env& env, const ci::Source& source, const ci::ImportChoices& choices,
                   const std::string& profile_id, const std::string& mc_version, const StatusFn& status,
                   const ProgressFn& progress) {
  // Gives a path when the game folder is known and the name is a regular file in it; otherwise the
  // part drops out of the plan.
  const auto game_file = [&](const char* name) -> std::optional<fs::path> {
    if (!source.game_dir || !plain_file(*source.game_dir / name)) return std::nullopt;
    return *source.game_dir / name;
  };
  const std::optional<fs::path> options = choices.settings ? game_file("options.txt") : std::nullopt;
  const std::optional<fs::path> servers = choices.servers ? game_file("servers.dat") : std::nullopt;
  const std::size_t mod_count = choices.mods ? ci::count_mods(source, env.data_dir) : 0;
  const std::optional<fs::path> config = choices.mod_configs ? ci::source_folder(source, "config") : std::nullopt;
  // A linked config folder is skipped, as a linked options.txt is.
  const bool configs = config && data::foreign_files::is_plain_dir(*config);
  const std::size_t packs = choices.resource_packs ? ci::count_resource_packs(source) : 0;
  const std::size_t shaders = choices.shader_packs ? ci::count_shader_packs(source) : 0;
  const std::size_t worlds = choices.worlds ? ci::count_worlds(source) : 0;

  ci::ImportProgress shared;
  shared.progress = progress;
  shared.status = status;
  // Mods and worlds weigh 3, the other parts 1. Settings, mods and worlds make 7 units, so the bar
  // stands at 1/7 after the settings. These weights must match the StepAdapter and `add` values
  // used below.
  const double units = (options ? 1 : 0) + (servers ? 1 : 0) + (mod_count ? 3 : 0) + (configs ? 1 : 0) +
                       (packs ? 1 : 0) + (shaders ? 1 : 0) + (worlds ? 3 : 0);
  // With nothing planned the total is 1, which keeps `report` from dividing by zero.
  shared.total = units > 0 ? units : 1;
  const auto report = [&] {
    if (progress) progress(std::min(shared.units_done() / shared.total, 1.0));
  };
  const auto say = [&](std::string_view text) {
    if (status) status(text);
  };

  std::vector<std::string> imported;
  const fs::path profile = instance::dir(env.data_dir, profile_id);
  const auto run = [&]() -> dori::Status {
    if (auto made = files::create_dirs(profile); !made) return made;
    if (options) {
      say("Keybinds & settings...");
      if (auto done = import_settings(profile, *options); !done) return done;
      imported.emplace_back("keybinds & settings");
      shared.add(1);
      report();
    }
    if (servers) {
      if (auto done = import_servers(profile, *servers); !done) return done;
      imported.emplace_back("server list");
      shared.add(1);
      report();
    }
    if (mod_count) {
      network::backend()->release_waiting_game(profile_id);
      ci::StepAdapter step{&shared, 3};
      auto counts = data::devovu::resolve_mods(env, source.mods_dir, instance::mods_dir(env.data_dir, profile_id),
                                               mc_version, status,
                                               [&step](double f) { ci::step_progress(&step, f); });
      if (!counts) return counts.error();
      std::string entry = std::to_string(counts->imported) + " mods";
      std::vector<std::string> left;
      if (counts->skipped > 0) {
        left.push_back(std::to_string(counts->skipped) + " skipped - no Fabric build for " + mc_version);
      }
      if (counts->clashed > 0) {
        left.push_back(std::to_string(counts->clashed) + " skipped - " +
                       (counts->clashed == 1 ? "a file of that name is already in the profile"
                                             : "files of those names are already in the profile"));
      }
      // The first remark opens the bracket and later ones follow a semicolon: "5 mods (2 skipped -
      // ...; 1 skipped - ...)".
      for (std::size_t i = 0; i < left.size(); ++i) entry += (i == 0 ? " (" : "; ") + left[i];
      if (!left.empty()) entry += ")";
      imported.push_back(std::move(entry));
      shared.add(3);
    }
    struct Copy {
      bool planned;
      std::optional<fs::path> from;
      const char* status;
      const char* target;
      std::string entry;
    };
    // `config` can hold a path while `configs` is false, when the folder is a link, so `planned`
    // decides and not the path alone.
    const Copy copies[] = {
        {configs, config, "Mod configs...", "config", "mod configs"},
        {packs > 0, source.resourcepacks_dir, "Resource packs...", "resourcepacks",
         std::to_string(packs) + " resource packs"},
        {shaders > 0, source.shaderpacks_dir, "Shader packs...", "shaderpacks",
         std::to_string(shaders) + " shader packs"},
    };
    for (const Copy& c : copies) {
      // The pack counts don't prove that the folder path is set, so `from` is checked before it is
      // dereferenced.
      if (!c.planned || !c.from) continue;
      say(c.status);
      ci::StepAdapter step{&shared, 1};
      if (auto done = ci::copy_folder(*c.from, profile, c.target, &ci::step_progress, &step); !done) return done;
      imported.push_back(c.entry);
      shared.add(1);
    }
    if (worlds) {
      say("Worlds (this can take a while)...");
      ci::StepAdapter step{&shared, 3};
      if (const auto saves = ci::source_folder(source, "saves")) {
        if (auto done = ci::copy_folder(*saves, profile, "saves", &ci::world_copy_progress, &step); !done) return done;
      }
      imported.push_back(std::to_string(worlds) + " worlds");
      shared.add(3);
    }
    return dori::ok();
  };
  if (const dori::Status done = run(); !done) {
    log_warn("Import from " + source.name + " failed part-way: " + done.error().text());
    imported.push_back("stopped: " + done.error().text());
  }
  // Sent after a failure too, so the caller's progress ends at full either way.
  if (progress) progress(1.0);
  // The list is empty only when no step ran and none failed, because a failure adds its own entry.
  return imported.empty() ? "Nothing to import" : "Imported " + joined(imported) + ".";
}

}  // namespace dori_core::world::importer
