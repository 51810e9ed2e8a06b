#pragma once
// The base URL of the launcher's own online service.

#include <filesystem>
#include <optional>
#include <string>

namespace dori_core::network {

// DORI_SERVER_URL when set, else `serverUrl` of {data}/config/network.json,
// else the built-in address; nothing when the user turned the service off.
// Reads the environment and the file on every call; never fails.
std::optional<std::string> server_url(const std::filesystem::path& data_dir);

}  // namespace dori_core::network
