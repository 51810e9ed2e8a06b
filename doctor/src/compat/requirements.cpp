/*
 * Judges version requirements from mod metadata and words the outcome. accepts is the basic test,
 * and refuses applies it to the "breaks" and "conflicts" tables, where a match means trouble
 * instead of approval. The remaining functions shorten versions for display, build update fixes
 * and turn Fabric's sentences into ranges.
 */
#include "dori/doctor/compat/requirements.hpp"

#include "crash_analyzer/builtin_patterns.hpp"
#include "dori/core/mods/version_compare.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/doctor/json.hpp"
#include "dori/utf8.hpp"

namespace dori_doctor::compat {

namespace ca = crash_analyzer;
using dori_core::Json;

// Lenient by design of its results: a missing requirement, a missing version, an empty array or a
// value that isn't readable as text all count as accepted. An array is a list of alternatives, so
// one match is enough.
bool accepts(const Json* requirement, const std::optional<std::string>& version) {
  if (requirement == nullptr || !version) return true;
  if (requirement->is_array()) {
    if (requirement->empty()) return true;
    for (const Json& element : *requirement) {
      const auto text = json_text(element);
      if (text && dori_core::mods::version_matches(*text, *version)) return true;
    }
    return false;
  }
  if (const auto text = json_text(*requirement)) return dori_core::mods::version_matches(*text, *version);
  return true;
}

bool refuses(const dori_core::modinfo::ModInfo& a, const dori_core::modinfo::ModInfo& b) {
  // Without this check a mod of unknown version would be refused by any entry naming it, because
  // accepts says yes to a missing version.
  if (!b.id || !b.version) return false;
  const auto entry = [&](const Json& table) -> const Json* {
    if (!table.is_object()) return nullptr;
    const auto it = table.find(*b.id);
    return it == table.end() ? nullptr : &*it;
  };
  // One direction only: this asks whether a refuses b, so callers that need both sides call it
  // twice.
  if (const Json* breaks = entry(a.breaks); breaks && accepts(breaks, b.version)) return true;
  const Json* conflicts = entry(a.conflicts);
  return conflicts && accepts(conflicts, b.version);
}

// Cuts build details for display: "1.4.2+build7" becomes "1.4.2". A text that starts with a plus
// is kept whole, as cutting would leave nothing.
std::string version_text(const std::optional<std::string>& version) {
  if (!version) return "null";
  const std::size_t plus = version->find('+');
  if (plus == std::string::npos || plus == 0) return *version;
  return version->substr(0, plus);
}

diagnosis::Fix version_fix(std::string label, const dori_core::modinfo::ModInfo& mod, const std::string& version_id,
                           std::string detail) {
  // The "id:" prefix marks the text as a catalogue version id.
  return diagnosis::Fix::make(std::move(label), std::move(detail),
                              {action::Update{mod.path, mod.display_name(), mod.id, "id:" + version_id, false}});
}

// "between 1.0 (inclusive) and 2.0 (exclusive)" becomes ">=1.0 <2.0", "version 1.5 or later"
// becomes ">=1.5", and "version 1.5" alone becomes "1.5". The last pattern spans the whole text,
// hence the trim before it.
std::optional<std::string> range_from_fabric_text(std::string_view raw) {
  const std::string text = dori::utf8::lossy(raw);
  if (auto m = ca::builtin(ca::Builtin::FabricBetween).find(text)) {
    return ">=" + std::string(m->text(1)) + " <" + std::string(m->text(2));
  }
  if (auto m = ca::builtin(ca::Builtin::FabricOrLater).find(text)) return ">=" + std::string(m->text(1));
  const std::string trimmed(dori_core::unicode_space::trim(text));
  if (auto m = ca::builtin(ca::Builtin::FabricExactly).find(trimmed)) return std::string(m->text(1));
  return std::nullopt;
}

}  // namespace dori_doctor::compat
