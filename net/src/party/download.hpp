#pragma once
// A download of the party code: the body streamed into "{destination}.part",
// kept under the destination's name only when its SHA-1 matches.

#include <filesystem>
#include <string>

#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_net::party {

// Fails with the transport's text, "HTTP {}" for a status other than 200,
// the file's error, or `mismatch` (the ".part" file removed).
dori::Status download_verified(const dori_net::http::Agent& agent, dori_net::http::Request request,
                               const std::filesystem::path& destination, const std::string& sha1,
                               const std::string& mismatch);

}  // namespace dori_net::party
