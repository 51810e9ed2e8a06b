#include "dori/core/launch/vulkan_state.hpp"

#include <string>
#include <string_view>

#include "dori/core/folder_io.hpp"

namespace dori_core::launch {

namespace {

constexpr const char* kStateFile = "config/dori-vulkan-state.properties";
// Far above any real state file.
constexpr std::size_t kMaxStateBytes = 1 << 20;

}  // namespace

void reset_vulkan_phase(const std::filesystem::path& game_dir) {
  // The running game writes this file: no link in the folder is followed.
  auto text = folder_io::read_beneath(game_dir, kStateFile, kMaxStateBytes);
  if (!text) return;

  std::string out;
  std::string_view rest = *text;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out += line.rfind("phase=", 0) == 0 ? std::string_view("phase=idle") : line;
    out += '\n';
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  (void)folder_io::write_beneath(game_dir, kStateFile, out);
}

}  // namespace dori_core::launch
