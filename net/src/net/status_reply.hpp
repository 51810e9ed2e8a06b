#pragma once
// The JSON text of a server's status reply, read into a ping result.

#include <cstdint>
#include <string_view>

#include "dori/net/net/pinger.hpp"
#include "dori/result.hpp"

namespace dori_net::net::pinger {

// Fails with "Bad status answer" when the text is no JSON object.
dori::Result<PingResult> read_status_reply(std::string_view text, std::uint64_t latency_ms);

}  // namespace dori_net::net::pinger
