#pragma once
// Mojang's Java runtime components, installed under {game_data_dir}/runtimes
// by download_java_runtime (declared in java_choice.hpp).

#include <string_view>

namespace dori_core::launch {

// Mojang's runtime list, below the java_runtimes endpoint.
inline constexpr std::string_view kRuntimeListPath =
    "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";
// The list's key for this system.
inline constexpr std::string_view kRuntimePlatform = "linux";
// Written last into a runtime folder, once every file and link is in place;
// holds the runtime's version name.
inline constexpr std::string_view kRuntimeCompleteMarker = ".dori-complete";

}  // namespace dori_core::launch
