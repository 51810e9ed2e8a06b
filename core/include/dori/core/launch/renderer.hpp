#pragma once
// Which renderer a profile's game starts with, and the files in the profile
// folder through which the launcher and the client mod agree on it. Values
// are "opengl" and "vulkan"; "default" means no choice was made.

#include <filesystem>
#include <string>
#include <string_view>

#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_core::launch {

// {data}/instances/{id}/options.txt, graphics-api.txt and
// graphics-api-pending.txt.
std::filesystem::path options_file(const std::filesystem::path& data_dir, const std::string& profile_id);
std::filesystem::path graphics_api_file(const std::filesystem::path& data_dir, const std::string& profile_id);
std::filesystem::path graphics_api_pending_file(const std::filesystem::path& data_dir, const std::string& profile_id);

// "vulkan" or "opengl", from the client mod's Vulkan support, the choice
// stored in the profile folder, the game's renderer report and options.txt.
// Never fails: unreadable files count as absent.
std::string chosen_renderer(const Env& env, const std::string& profile_id, std::string_view mc_version);
// The same with the client mod's Vulkan support for the version known.
std::string chosen_renderer(const std::filesystem::path& data_dir, const std::string& profile_id,
                            std::string_view mc_version, bool vulkan_support);

// The stored choice, trimmed: dori-renderer.txt for "1.21.11", else
// graphics-api.txt; "default" when the file cannot be read.
std::string read_renderer_choice(const std::filesystem::path& data_dir, const std::string& profile_id,
                                 std::string_view mc_version);

// Stores a choice: the options.txt backend line, the pending file,
// graphics-api.txt and dori-renderer.txt; then drops the game's renderer
// report and, for "vulkan", the client mod's Vulkan state. The first failure
// ends it.
dori::Status set_renderer(const std::filesystem::path& data_dir, const std::string& profile_id,
                          std::string_view value);

// Sets the profile's options.txt line preferredGraphicsBackend:"{value}".
dori::Status set_options_backend(const std::filesystem::path& data_dir, const std::string& profile_id,
                                 std::string_view value);

// From 26.2 on always; for older versions when the client mod has Vulkan
// support for it.
bool vulkan_available(const Env& env, std::string_view mc_version);
// Whether the version lets the player choose a renderer at all.
bool renderer_choice_offered(std::string_view mc_version);

}  // namespace dori_core::launch
