#pragma once
// The base URL of the launcher's own online service.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dori_core::network {

// DORI_SERVER_URL when set, else `serverUrl` of {data}/config/network.json,
// else the built-in address; nothing when the user turned the service off.
// Reads the environment and the file on every call; never fails.
std::optional<std::string> server_url(const std::filesystem::path& data_dir);

// Whether the address (without a final "/") is one of the service's retired
// addresses, which mean the built-in one.
bool is_retired_address(std::string_view url);

}  // namespace dori_core::network
