#pragma once
// Landlock, the kernel's unprivileged access control: a second layer that
// keeps a process from changing files outside a list of paths.

#include <filesystem>
#include <vector>

#include "dori/result.hpp"

namespace modrinth_sandbox::backend::landlock {

// The kernel's Landlock ABI version; 0 when it has none or it is off.
int abi_version();

// Restricts this process and its future children: files may be created,
// changed or removed only below `writable` (paths that cannot be opened are
// left out). Reading stays as it was. Needs no-new-privileges set first.
// Does nothing without Landlock.
dori::Status restrict_writes(const std::vector<std::filesystem::path>& writable);

}  // namespace modrinth_sandbox::backend::landlock
