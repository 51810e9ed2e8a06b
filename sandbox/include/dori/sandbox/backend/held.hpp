#pragma once
// A file or folder the caller opened and checked, shown in the sandbox from
// its descriptor (bubblewrap's --bind-fd), never by a name that may lead
// somewhere else by the time the sandbox is made.

#include <filesystem>

namespace modrinth_sandbox::backend {

struct Held {
  int fd = -1;                 // the caller's, open until the spawn returns
  std::filesystem::path path;  // where the sandbox shows it
};

}  // namespace modrinth_sandbox::backend
