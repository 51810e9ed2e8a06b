#pragma once
// The launcher's endpoints file for a test: every service on a loopback
// fixture, so that no test ever asks a host of the internet.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace dori::testsupport {

// A refusing loopback port: connecting there fails at once.
inline constexpr const char* kRefusingAddress = "127.0.0.1:1";

// {data}/config/endpoints.json with every service the launcher reaches (sign-in,
// the game's files, the catalogue, releases, the service, the market, skins)
// at `base`, the client downloads at `base`/dl, the staff panel at its host,
// the partner server on 127.0.0.1 and the one reachability probe at `probe`
// (a refusing loopback port unless a test listens on one). `overrides`
// (key, text) replace members: a path of the fixture server for one service,
// the sign-in client id.
void write_loopback_endpoints(const std::filesystem::path& data_dir, const std::string& base,
                              const std::vector<std::pair<std::string, std::string>>& overrides = {},
                              const std::string& probe = kRefusingAddress);

}  // namespace dori::testsupport
