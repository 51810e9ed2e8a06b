#pragma once
// The logger configuration a version names: older game versions ship a
// logger that runs lookups in logged text, and their safe configuration
// comes from the version's "logging" entry.

#include <optional>
#include <string>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::launch {

// Given to every game: loggers that know it never run lookups in messages.
inline constexpr const char* kNoLookupsOption = "-Dlog4j2.formatMsgNoLookups=true";

// Downloads the version's logging.client.file into assets/log_configs/{id},
// verified by its SHA-1, and gives logging.client.argument with "${path}"
// filled in. Nothing when the version has no logging.client entry; a
// failure when the entry lacks a plain file id, a SHA-1, a url or an
// argument text, or the download fails.
dori::Result<std::optional<std::string>> log_config_option(const Env& env, const Json& version_json);

}  // namespace dori_core::launch
