#include "dori/launcher/data/active_modules.hpp"

#include "dori/core/files/files.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::app {

std::optional<std::vector<std::string>> read_active_modules(const std::filesystem::path& game_dir) {
  const auto text = dori_core::files::read_file(game_dir / "config" / "dado-divovu" / "active-modules.txt");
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
