/*
 * Writes a start record as compact JSON, replacing invalid UTF-8 instead of throwing. Its
 * parse_start returns an error for any text.
 */
#include "dori/core/json.hpp"
#include "dori/core/sandbox.hpp"

namespace dori_core::sandbox {

std::string to_json(const Start& start) {
  Json env = Json::object();
  for (const auto& [name, value] : start.env) env[name] = value;
  const Json out = {{"java", start.java}, {"args", start.args}, {"game_dir", start.game_dir}, {"env", env}};
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

dori::Result<Start> parse_start(std::string_view) { return dori::Error("start files can't be read yet"); }

}  // namespace dori_core::sandbox
