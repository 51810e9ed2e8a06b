#include "dori/core/launch/renderer.hpp"

#include <algorithm>
#include <optional>

#include "dori/ascii.hpp"
#include "dori/core/env.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/game_options.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/core/mods/vulkan_mod.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_core::launch {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBackendKey = "preferredGraphicsBackend:";
constexpr std::string_view kOwnVulkanVersion = "1.21.11";

// Far above any real choice or report.
constexpr std::size_t kMaxTextBytes = 1 << 20;

// The text of a file in the profile folder, or nothing when it cannot be
// read as text.
std::optional<std::string> read_text(const fs::path& profile_dir, const char* name) {
  auto text = folder_io::read_beneath(profile_dir, name, kMaxTextBytes);
  if (!text || !dori::utf8::valid(*text)) return std::nullopt;
  return std::move(*text);
}

// The game reported that it fell back to OpenGL.
bool reported_opengl(const fs::path& profile_dir) {
  auto text = read_text(profile_dir, "dori-renderer-status.txt");
  return text && text->starts_with("opengl");
}

// The first backend line of options.txt without quotes, trimmed and in
// lower case; "default" when there is none.
std::string options_backend(const fs::path& profile_dir) {
  auto lines = read_lines(profile_dir, "options.txt");
  if (!lines) return "default";
  for (const std::string& line : *lines) {
    if (!line.starts_with(kBackendKey)) continue;
    std::string value = line.substr(kBackendKey.size());
    std::erase(value, '"');
    return dori::ascii::lower(unicode_space::trim(value));
  }
  return "default";
}

}  // namespace

fs::path options_file(const fs::path& data_dir, const std::string& profile_id) {
  return instance::dir(data_dir, profile_id) / "options.txt";
}

fs::path graphics_api_file(const fs::path& data_dir, const std::string& profile_id) {
  return instance::dir(data_dir, profile_id) / "graphics-api.txt";
}

fs::path graphics_api_pending_file(const fs::path& data_dir, const std::string& profile_id) {
  return instance::dir(data_dir, profile_id) / "graphics-api-pending.txt";
}

std::string read_renderer_choice(const fs::path& data_dir, const std::string& profile_id, std::string_view mc_version) {
  auto text = read_text(instance::dir(data_dir, profile_id),
                        mc_version == kOwnVulkanVersion ? "dori-renderer.txt" : "graphics-api.txt");
  return text ? std::string(unicode_space::trim(*text)) : "default";
}

std::string chosen_renderer(const fs::path& data_dir, const std::string& profile_id, std::string_view mc_version,
                            bool vulkan_support) {
  const bool own_choice = mc_version == kOwnVulkanVersion || mc_version == "26.1";
  if (own_choice && !vulkan_support) return "opengl";
  if (mc_version == kOwnVulkanVersion && reported_opengl(instance::dir(data_dir, profile_id))) return "opengl";
  if (own_choice || vulkan_support) {
    const std::string choice = read_renderer_choice(data_dir, profile_id, mc_version);
    if (vulkan_support && choice == "default") return "opengl";
    if (own_choice) return choice == "vulkan" ? "vulkan" : "opengl";
  }
  return options_backend(instance::dir(data_dir, profile_id)) == "vulkan" ? "vulkan" : "opengl";
}

std::string chosen_renderer(const Env& env, const std::string& profile_id, std::string_view mc_version) {
  return chosen_renderer(env.data_dir, profile_id, mc_version, mods::vulkan_mod_patch(env, mc_version));
}

dori::Status set_options_backend(const fs::path& data_dir, const std::string& profile_id, std::string_view value) {
  std::string line(kBackendKey);
  line += '"';
  line += value;
  line += '"';
  return set_option_line(instance::dir(data_dir, profile_id), "options.txt", kBackendKey, line);
}

dori::Status set_renderer(const fs::path& data_dir, const std::string& profile_id, std::string_view value) {
  const fs::path profile_dir = instance::dir(data_dir, profile_id);
  const std::string text(value);
  if (auto st = set_options_backend(data_dir, profile_id, value); !st) return st;
  for (const char* name : {"graphics-api-pending.txt", "graphics-api.txt", "dori-renderer.txt"}) {
    if (auto st = folder_io::write_beneath(profile_dir, name, text); !st) return st;
  }
  if (auto folder = folder_io::open_last_step(profile_dir, false)) {
    (void)folder_io::remove_at(folder->get(), "dori-renderer-status.txt");
  }
  if (value == "vulkan") {
    if (auto config = folder_io::open_folder_beneath(profile_dir, "config", false)) {
      (void)folder_io::remove_at(config->get(), "dori-vulkan-state.properties");
    }
  }
  return dori::ok();
}

bool vulkan_available(const Env& env, std::string_view mc_version) {
  return is_version_26_2_or_later(mc_version) || mods::vulkan_mod_patch(env, mc_version);
}

bool renderer_choice_offered(std::string_view mc_version) {
  return is_version_26_2_or_later(mc_version) || mc_version == "26.1" || mc_version == kOwnVulkanVersion;
}

}  // namespace dori_core::launch
