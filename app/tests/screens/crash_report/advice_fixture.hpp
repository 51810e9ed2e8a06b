#pragma once
// A data folder with one profile for the crash advice: Fabric mod jars,
// options.txt, a fixed installed memory and a catalogue that knows nothing
// (the doctor's context made over them).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/doctor/context.hpp"
#include "dori/launcher/screens/crash/advice.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"

namespace dori_launcher::testing {

class InstalledMemory final : public dori_doctor::System {
 public:
  Memory memory{16384, -1};
  Memory total_memory_mb() const override { return memory; }
};

class NoAddress final : public dori_doctor::ServiceAddress {
 public:
  Address address() const override { return {}; }
};

// Knows no project and downloads nothing.
class EmptyCatalogue final : public dori_doctor::Catalogue {
 public:
  std::optional<dori_core::modrinth::Project> project(const std::string&) const override { return std::nullopt; }
  dori::Result<std::vector<dori_core::modrinth::SearchHit>> search(const std::string&, const std::string&,
                                                                   const std::string&, const std::string&,
                                                                   std::uint64_t, std::uint64_t) const override {
    return std::vector<dori_core::modrinth::SearchHit>{};
  }
  dori::Result<std::vector<dori_core::modrinth::ProjectVersion>> versions(const std::string&, const std::string&,
                                                                          const std::string&) const override {
    return std::vector<dori_core::modrinth::ProjectVersion>{};
  }
  std::optional<dori_core::modrinth::ProjectVersion> version(const std::string&) const override { return std::nullopt; }
  std::optional<dori_core::modrinth::ProjectVersion> version_by_hash(const std::string&) const override {
    return std::nullopt;
  }
  dori::Status download(const dori_core::Env&, const std::string&, int, const std::string&,
                        const dori_core::download::Checksum&, std::int64_t) const override {
    return dori::Error("no downloads here");
  }
};

struct AdviceWorld {
  dori::testsupport::TempDir dir;
  dori_core::Env env;
  std::shared_ptr<InstalledMemory> memory = std::make_shared<InstalledMemory>();
  dori_core::instance::Instance profile;

  explicit AdviceWorld(const std::string& mc = "1.21.11") {
    env.launcher_version = "2.0.0";
    env.data_dir = dir / "data";
    env.game_data_dir = dir / "data";
    env.resources_dir = dir / "resources";
    profile.id = "survival";
    profile.name = "Survival";
    profile.mc_version = mc;
    std::filesystem::create_directories(profile_dir() / "mods");
  }
  dori_doctor::Context context() const {
    return dori_doctor::make_context(env, memory, std::make_shared<EmptyCatalogue>(), std::make_shared<NoAddress>());
  }
  std::filesystem::path profile_dir() const { return env.data_dir / "instances" / "survival"; }
  void vulkan_patch() const { dori::testsupport::write_file(env.resources_dir / "gamejars" / (*profile.mc_version + ".vulkan"), "x"); }
  void render_distance(int chunks) const {
    dori::testsupport::write_file(profile_dir() / "options.txt", "renderDistance:" + std::to_string(chunks) + "\n");
  }
  std::filesystem::path add_mod(const std::string& file, const std::string& id, const std::string& name) const {
    const auto path = profile_dir() / "mods" / file;
    const dori_core::Json meta = {{"schemaVersion", 1}, {"id", id}, {"version", "1.0"}, {"name", name}};
    dori::testsupport::write_zip(path, {{"fabric.mod.json", meta.dump()}});
    return path;
  }
  screens::crash_report::CrashInputs inputs(std::optional<std::string> crash, std::optional<std::string> log,
                                            std::int32_t exit_code = 1) const {
    return {profile, std::move(crash), std::move(log), context(), exit_code};
  }
};

}  // namespace dori_launcher::testing
