#pragma once
// The local interface an AI agent reaches a started game through: its port
// and the access token the game checks.

#include <cstdint>
#include <string>

#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_system::ai_api {

inline constexpr std::uint16_t kDefaultPort = 25620;

// The first port from `base_port` (0: the default) among the next 40, below
// 65535, that a loopback listener can bind; the first port when none can.
std::uint16_t pick_port(std::uint16_t base_port);

// The stored `aiToken` of the launcher settings when it has at least 32
// bytes; otherwise a new one (48 lower-case hex digits from 24 random bytes)
// is stored and returned. The token is a secret: never log it.
dori::Result<std::string> access_token(const dori_core::Env& env);

}  // namespace dori_system::ai_api
