#include "dori/core/launch/log_config.hpp"

#include "dori/ascii.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/launch/arguments.hpp"
#include "game_files.hpp"

namespace dori_core::launch {

using detail::member;
using detail::text_member;

dori::Result<std::optional<std::string>> log_config_option(const Env& env, const Json& version_json) {
  const Json* client = member(member(version_json, "logging"), "client");
  if (client == nullptr || !client->is_object()) return std::optional<std::string>{};
  const Json* file = member(client, "file");
  const std::string* id = text_member(file, "id");
  if (!id || !files::is_plain_name(*id)) {
    return dori::Error("The version's logging configuration has no usable file name");
  }
  const std::string* sha1 = text_member(file, "sha1");
  if (!sha1 || !detail::is_sha1_hex(dori::ascii::lower(*sha1))) {
    return dori::Error("The version's logging configuration " + detail::clip(*id) + " has no SHA-1");
  }
  const std::string* url = text_member(file, "url");
  const std::string* argument = text_member(client, "argument");
  if (!url || !argument) {
    return dori::Error("The version's logging configuration " + detail::clip(*id) + " has no url or argument");
  }
  const auto path = env.game_data_dir / "gamedata" / "assets" / "log_configs" / *id;
  const std::int64_t size = detail::int64_of(member(file, "size")).value_or(-1);
  if (auto st = download::download_verified(env, *url, path, *sha1, size); !st) return st.error();
  return std::optional<std::string>(substitute_placeholders(*argument, {{"path", path.string()}}));
}

}  // namespace dori_core::launch
