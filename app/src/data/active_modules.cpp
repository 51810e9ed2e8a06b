#include "dori/launcher/data/active_modules.hpp"

#include "dori/core/folder_io.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::app {

namespace {

// A list of module names; far more than the client mod has.
constexpr std::size_t kMostBytes = 64 * 1024;

}  // namespace

std::optional<std::vector<std::string>> read_active_modules(const std::filesystem::path& game_dir) {
  // The game writes below its folder: no link followed, no FIFO waited for.
  const auto text =
      dori_core::folder_io::read_beneath(game_dir, "config/dado-divovu/active-modules.txt", kMostBytes);
  if (!text || !dori::utf8::valid(*text)) return std::nullopt;
  std::vector<std::string> names;
  std::string_view rest(*text);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    // Trimming also drops the carriage return of a CR LF ending.
    const std::string_view name = dori::unicode_space::trim(rest.substr(0, end));
    if (!name.empty()) names.emplace_back(name);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return names;
}

}  // namespace dori_launcher::app
