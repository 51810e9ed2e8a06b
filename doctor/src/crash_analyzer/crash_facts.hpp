#pragma once
// The working values of one crash analysis, shared by the rules.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/doctor/crash_analyzer/lookups.hpp"
#include "dori/doctor/diagnosis.hpp"

namespace dori_doctor {
struct Context;
struct Inventory;
}  // namespace dori_doctor

namespace dori_doctor::crash_analyzer {

struct CrashFacts {
  CrashFacts(const Context& c, const Inventory& i, std::optional<std::string_view> crash_report,
             std::optional<std::string_view> game_log);

  const Context& context;
  const Inventory& inv;
  // The texts as received, valid UTF-8.
  std::optional<std::string_view> report;
  std::optional<std::string_view> log;
  std::string_view t;  // the crash text: the report, else the log
  std::string e;       // its error lines
  std::string v;       // the Minecraft version, or "null"
  std::string r;       // the renderer
  OwnerMap owners;
  std::vector<diagnosis::Issue> issues;

  bool has(std::string_view phrase) const { return t.find(phrase) != std::string_view::npos; }
  bool e_has(std::string_view phrase) const { return e.find(phrase) != std::string::npos; }
  // 26.2 or later, 26.1 or 1.21.11.
  bool vulkan_capable() const;
  // 26.2 or later, or the client mod's Vulkan support is ready.
  bool vulkan_available() const;
  const std::vector<dori_core::modinfo::ModInfoPtr>& mods() const;

  void emit(diagnosis::Issue issue) { issues.push_back(std::move(issue)); }

 private:
  mutable std::optional<bool> vulkan_ready_;
};

// Rules 1 to 18: native crashes, caches, memory, loaders, graphics.
void native_rules(CrashFacts& facts);
// Rules 19 to 25: missing classes, the culprit, shaders, packs. Returns
// after the shader crash issues when the crash is one.
void culprit_rules(CrashFacts& facts);

}  // namespace dori_doctor::crash_analyzer
