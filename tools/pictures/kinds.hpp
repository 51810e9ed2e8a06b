#pragma once
// The pictures of the cosmetic kinds: what a cosmetic shows while it has
// no picture of its own (no preview downloaded, no model or texture on
// this machine). One kKindSide square each, on a transparent background.

#include <span>
#include <string>
#include <string_view>

namespace dori_pictures {

inline constexpr int kKindSide = 256;

// The kinds in table order: "wings", "cloak", "headwear", "bodywear",
// "shield", "pet", "emote", "aura", "killfx", "cosmetic".
std::span<const std::string_view> kind_names();
// The PNG of kind `index` of kind_names().
std::string kind_png(std::size_t index);

}  // namespace dori_pictures
