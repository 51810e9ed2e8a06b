#pragma once
// A download of the party code: the body streamed into a new temporary file
// of an opened folder, kept under its name only when its SHA-1 matches.

#include <filesystem>
#include <string>

#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_net::party {

// Fails with the transport's text, "HTTP {}" for a status other than 200,
// the file's error, or `mismatch` (the temporary file removed). Nothing
// standing in `dir` is written through.
dori::Status download_verified(const dori_net::http::Agent& agent, dori_net::http::Request request, int dir,
                               const std::string& name, const std::string& sha1, const std::string& mismatch);

}  // namespace dori_net::party
