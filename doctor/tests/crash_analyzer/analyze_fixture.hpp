/*
 * Feeds crash text written in the test to the analysis. A test fills the list of mods, and the
 * renderer if it matters, then asks for the full result or just the issue ids. These fields are
 * read again on each call, so a test can change them in between and compare the outcomes.
 */
#pragma once
// Crash texts analysed against a profile whose mods are records made in the
// test (the analysis reads only their metadata).

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "doctor_fixture.hpp"
#include "dori/doctor/crash_analyzer/analyze.hpp"

namespace doctor_test {

struct ModSpec {
  // Without an id the record's file is called anonymous.
  std::optional<std::string> id;
  std::string name;
  std::string version = "1.0";
  bool enabled = true;
  std::set<std::string> packages = {};
  std::vector<std::string> mixins = {};
  std::vector<std::string> provides = {};
};

// Builds a record without writing a jar. A disabled cloth-config gets the path
// /profile/mods/cloth-config.jar.disabled, which is what the fixes have to name.
inline dori_core::modinfo::ModInfoPtr record(const ModSpec& spec) {
  using dori_core::modinfo::ModInfo;
  const std::string file = spec.id.value_or("anonymous") + (spec.enabled ? ".jar" : ".jar.disabled");
  ModInfo mod = ModInfo::empty("/profile/mods/" + file, spec.enabled, dori_core::modinfo::MetadataKind::Fabric);
  mod.id = spec.id;
  // An empty name keeps the one that ModInfo::empty chose.
  if (!spec.name.empty()) mod.name = spec.name;
  mod.version = spec.version;
  mod.packages = spec.packages;
  mod.mixins = spec.mixins;
  mod.provides = spec.provides;
  return std::make_shared<const ModInfo>(std::move(mod));
}

class AnalyzeTest : public DoctorTest {
 protected:
  dori_doctor::crash_analyzer::Analysis analyze(const std::optional<std::string>& report,
                                                const std::optional<std::string>& log = std::nullopt) {
    auto inv = take();
    // The records are added to whatever mods take() found in the profile.
    for (const ModSpec& spec : mods) inv.mods.push_back(record(spec));
    // Left unset, the renderer stays as the inventory recorded it.
    if (renderer) inv.renderer = *renderer;
    return dori_doctor::crash_analyzer::analyze(context, inv, report, log);
  }
  std::vector<std::string> ids(const std::optional<std::string>& report,
                               const std::optional<std::string>& log = std::nullopt) {
    return ids_of(analyze(report, log).issues);
  }
  // The client mod's Vulkan support for 1.21.11 and 26.1.
  void vulkan_ready() {
    for (const char* v : {"1.21.11", "26.1"})
      dori::testsupport::write_file(env.resources_dir / "gamejars" / (std::string(v) + ".vulkan"), "");
  }

  std::vector<ModSpec> mods;
  std::optional<std::string> renderer;
};

using Ids = std::vector<std::string>;

}  // namespace doctor_test
