#include "dori/core/sandbox_launch.hpp"

namespace modrinth_sandbox {

// No confinement exists on this system yet, and the game never runs without it.
dori::Result<int> launch(const LaunchSettings&, const std::filesystem::path&) {
  return dori::Error("creating the sandbox").with_cause(dori::Error("confinement is not available on this system yet"));
}

}  // namespace modrinth_sandbox
