#include "dori/launcher/voice/voice.hpp"

namespace dori_launcher::voice {
namespace {

std::mutex g_cell_mutex;
std::shared_ptr<Shared> g_cell;

}  // namespace

std::shared_ptr<Shared> current() {
  std::lock_guard lock(g_cell_mutex);
  return g_cell;
}

bool install(std::shared_ptr<Shared> state) {
  std::lock_guard lock(g_cell_mutex);
  if (g_cell) return false;
  g_cell = std::move(state);
  return true;
}

void run(const std::shared_ptr<Shared>&) {}

// Voice sessions come with voice chat; until then there is none to leave.
void leave(const std::shared_ptr<Shared>&, bool) {}

}  // namespace dori_launcher::voice
