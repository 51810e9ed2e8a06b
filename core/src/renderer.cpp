#include "dori/core/renderer.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "dori/ascii.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files.hpp"
#include "dori/core/game_options.hpp"
#include "dori/core/instance_paths.hpp"
#include "dori/core/vulkan_mod.hpp"
#include "dori/utf8.hpp"
#include "unicode_space.hpp"

namespace dori_core::launch {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBackendKey = "preferredGraphicsBackend:";

// A file's text, or nothing when it cannot be read as text.
std::optional<std::string> read_text(const fs::path& file) {
  auto text = files::read_file(file);
  if (!text || !dori::utf8::valid(*text)) return std::nullopt;
  return std::move(*text);
}

// The stored choice, trimmed; "default" when none can be read.
std::string read_renderer_choice(const fs::path& profile_dir, std::string_view mc_version) {
  auto text = read_text(profile_dir / (mc_version == "1.21.11" ? "dori-renderer.txt" : "graphics-api.txt"));
  return text ? std::string(unicode_space::trim(*text)) : "default";
}

// The game reported that it fell back to OpenGL.
bool reported_opengl(const fs::path& profile_dir) {
  auto text = read_text(profile_dir / "dori-renderer-status.txt");
  return text && text->starts_with("opengl");
}

// The first backend line of options.txt without quotes, trimmed and in
// lower case; "default" when there is none.
std::string options_backend(const fs::path& profile_dir) {
  auto lines = read_options(profile_dir / "options.txt");
  if (!lines) return "default";
  for (const std::string& line : *lines) {
    if (!line.starts_with(kBackendKey)) continue;
    std::string value = line.substr(kBackendKey.size());
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    return dori::ascii::lower(unicode_space::trim(value));
  }
  return "default";
}

}  // namespace

std::string chosen_renderer(const Env& env, const std::string& profile_id, std::string_view mc_version) {
  const fs::path profile_dir = instance::dir(env.data_dir, profile_id);
  const bool own_choice = mc_version == "1.21.11" || mc_version == "26.1";
  const bool support = mods::vulkan_mod_patch(env, mc_version);
  if (own_choice && !support) return "opengl";
  if (mc_version == "1.21.11" && reported_opengl(profile_dir)) return "opengl";
  if (own_choice || support) {
    const std::string choice = read_renderer_choice(profile_dir, mc_version);
    if (support && choice == "default") return "opengl";
    if (own_choice) return choice == "vulkan" ? "vulkan" : "opengl";
  }
  return options_backend(profile_dir) == "vulkan" ? "vulkan" : "opengl";
}

}  // namespace dori_core::launch
