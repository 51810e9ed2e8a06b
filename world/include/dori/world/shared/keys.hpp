#pragma once
// The arcade's key codes as the Home card numbers them, for the games'
// own key handlers.

#include <cstdint>

namespace dori_world::keys {

inline constexpr std::uint8_t kA = 0;
inline constexpr std::uint8_t kD = 3;
inline constexpr std::uint8_t kS = 8;
inline constexpr std::uint8_t kW = 9;
inline constexpr std::uint8_t kX = 10;
inline constexpr std::uint8_t kUp = 11;
inline constexpr std::uint8_t kDown = 12;
inline constexpr std::uint8_t kLeft = 13;
inline constexpr std::uint8_t kRight = 14;
inline constexpr std::uint8_t kSpace = 15;
inline constexpr std::uint8_t kEnter = 16;

}  // namespace dori_world::keys
