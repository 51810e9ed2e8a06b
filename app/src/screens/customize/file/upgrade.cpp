// The start's upgrade of the Customize document: the file is rewritten only
// when its migrated form says something else than the file does.

#include <string_view>
#include <unordered_map>

#include "dori/core/folder_io.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/file/look_files.hpp"

namespace dori_launcher::screens::customize_file {

namespace fs = std::filesystem;
using dori_core::Json;

namespace {

// Objects equal with the same members whatever their order; numbers only of
// the same kind (whole or with a fraction) and value, so 1 and 1.0 differ.
bool same_value(const Json& a, const Json& b) {
  const bool a_whole = a.is_number_integer();  // unsigned ones included
  const bool b_whole = b.is_number_integer();
  if (a.is_number() && b.is_number()) {
    if (a_whole != b_whole) return false;
    if (!a_whole) return a.get<double>() == b.get<double>();
    if (a.is_number_unsigned() != b.is_number_unsigned()) {
      // The same whole value in both kinds is never negative.
      const Json& s = a.is_number_unsigned() ? b : a;
      const Json& u = a.is_number_unsigned() ? a : b;
      return s.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(s.get<std::int64_t>()) == u.get<std::uint64_t>();
    }
    return a == b;
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_value(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    std::unordered_map<std::string_view, const Json*> members;
    members.reserve(b.size());
    for (const auto& [key, value] : b.items()) members.emplace(key, &value);
    for (const auto& [key, value] : a.items()) {
      const auto it = members.find(key);
      if (it == members.end() || !same_value(value, *it->second)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

void upgrade_at_start(const fs::path& data_dir) {
  if (screen_look_property()) return;
  const dori::thread::AllowBlocking small_config_record;
  // A missing or unreadable file stays as it is: a fresh installation gets
  // none until the Customize page changes something.
  const dori::Result<std::string> text =
      dori_core::folder_io::read_beneath(data_dir, fs::path("config") / "screens.json", kLookFileLimit);
  if (!text) return;
  const dori::Result<Json> raw = parse_look_file(*text);
  const bool same = raw && same_value(*raw, *screens_document(data_dir));
  if (!raw) {
    log_warn("Couldn't migrate the Customize settings", raw.error());
    return;
  }
  if (same) return;
  save_screens(data_dir);
  log_info("Customize settings brought up to the current format");
}

}  // namespace dori_launcher::screens::customize_file
