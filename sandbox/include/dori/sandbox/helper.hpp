#pragma once
// The helper mode: inside the sandbox, the program itself starts the
// confined command, passes stop signals on to it and reports its raw wait
// status to the launching side.

#include <optional>

namespace modrinth_sandbox {

inline constexpr const char* kHelperArgument = "--modrinth-sandbox-helper";

// Called first by a program's entry: when the first argument after the
// program name is the helper argument, runs the helper and gives its exit
// code; otherwise nothing, and the normal start goes on.
std::optional<int> run_helper_if_requested(int argc, char** argv);

}  // namespace modrinth_sandbox
