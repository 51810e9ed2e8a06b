#pragma once
// A server address as the launcher stores it: "host" or "host:port".

#include <cstdint>
#include <string>
#include <string_view>

namespace dori_launcher::data {

// The text before the last ":" (the whole address without one, or when the
// address opens with it).
std::string host_of(std::string_view address);
// The number after that ":" (an optional "+" or "-", then digits); 25565
// when there is none or it is not a whole signed 32-bit number.
std::int32_t port_of(std::string_view address);

}  // namespace dori_launcher::data
