#pragma once
// Landlock, the kernel's unprivileged access control: a second layer that
// keeps a process from changing files outside a list of paths and, from ABI
// 6 on, from reaching abstract Unix sockets and processes outside its domain.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace modrinth_sandbox::backend::landlock {

// The kernel's Landlock ABI version; 0 when it has none or it is off.
int abi_version();

// What a domain keeps out of reach beyond itself (ABI 6).
inline constexpr std::uint64_t kAbstractUnixSockets = 1U << 0;
inline constexpr std::uint64_t kSignals = 1U << 1;

// The scopes the game can have without losing its X11 window: the X
// library connects to a local display's abstract socket first and gives up
// when that is refused, so abstract sockets stay reachable while the display
// listens on one. `display` is $DISPLAY, `unix_sockets` the text of
// /proc/net/unix.
std::uint64_t scopes_for(std::string_view display, std::string_view unix_sockets);

// Restricts this process and its future children: files may be created,
// changed or removed only below `writable` (paths that cannot be opened are
// left out), and where the kernel has them, the `scopes` hold. Reading stays
// as it was. Needs no-new-privileges set first. Does nothing without
// Landlock.
dori::Status restrict_self(const std::vector<std::filesystem::path>& writable, std::uint64_t scopes);

}  // namespace modrinth_sandbox::backend::landlock
