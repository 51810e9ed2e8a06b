#include "dori/core/data/name_style.hpp"

#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/json.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/gson.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::name_style {

namespace fs = std::filesystem;
namespace model = shared::name_style;

namespace {

constexpr const char* kFileName = "name-style.json";

}  // namespace

dori::Status save(const fs::path& data_dir, const NameStyle& style, bool enabled) {
  Json document = Json::object();
  document["enabled"] = enabled;
  document["style"] = model::to_text(style);
  return settings::write_json_file(equip_file::path(data_dir, kFileName), gson::to_json_string(document));
}

std::optional<Json> read_file(const fs::path& data_dir) {
  auto bytes = files::read_file(equip_file::path(data_dir, kFileName));
  if (!bytes || !dori::utf8::valid(*bytes)) return std::nullopt;
  auto parsed = parse_json(*bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

NameStyle style(const fs::path& data_dir) {
  const auto document = read_file(data_dir);
  if (document) {
    if (auto it = document->find("style"); it != document->end()) {
      if (auto text = modinfo::value_to_text(*it)) {
        if (auto parsed = model::parse(*text)) return std::move(*parsed);
      }
    }
  }
  return model::default_style();
}

bool enabled(const fs::path& data_dir) {
  const auto document = read_file(data_dir);
  if (!document) return false;
  auto it = document->find("enabled");
  return it != document->end() && json::is_true(*it);
}

}  // namespace dori_core::data::name_style
