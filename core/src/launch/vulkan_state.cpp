#include "dori/core/launch/vulkan_state.hpp"

#include <string>
#include <string_view>

#include "dori/core/files/files.hpp"

namespace dori_core::launch {

void reset_vulkan_phase(const std::filesystem::path& game_dir) {
  const auto path = game_dir / "config" / "dori-vulkan-state.properties";
  auto text = files::read_file(path);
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
  (void)files::write_atomic(path, std::move(out));
}

}  // namespace dori_core::launch
