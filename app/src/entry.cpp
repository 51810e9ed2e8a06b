#include "dori/launcher/entry.hpp"

#include <cstdio>

namespace dori_launcher {

int run(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("Dori Client Launcher");
  return 0;
}

}  // namespace dori_launcher
