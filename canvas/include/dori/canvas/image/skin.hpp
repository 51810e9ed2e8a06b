#pragma once
// The sixteen pictures the arcade games draw of a player, cut from a
// 64x64 (or legacy 64x32) skin, and the built-in default skin.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/pixels.hpp"

namespace dori_canvas::image {

// A skin as the skin library keeps it and the arcade cuts it: 64 x 64, or
// 64 x 32 in the old layout.
inline constexpr codec::Bound kClassicSkin{64, 64, 1};

struct SkinParts {
  using Picture = std::shared_ptr<const Image>;

  Picture head_right;      // 8x8
  Picture head_left;       // 8x8
  Picture body_right;      // 4x12
  Picture body_left;       // 4x12
  Picture arm_right;       // 4x12
  Picture arm_left;        // 4x12
  Picture leg_right;       // 4x12
  Picture leg_left;        // 4x12
  Picture arm_left_dark;   // 4x12, far side of the body
  Picture arm_right_dark;  // 4x12
  Picture leg_left_dark;   // 4x12
  Picture leg_right_dark;  // 4x12
  Picture front_figure;    // 16x32, transparent where no piece covers it
  Picture face_square;     // 8x8
  Picture torso_square;    // 8x8
  Picture legs_square;     // 8x8

  // Decodes an encoded skin; no bytes, undecodable bytes or any size but
  // 64x64 and 64x32 give the default skin's set (never slim).
  static SkinParts load(std::optional<std::span<const std::uint8_t>> encoded, bool slim);
  // The skin must be 64x64, or 64x32 when `legacy`.
  static SkinParts cut(const Image& skin, bool legacy, bool slim);
};

// The 64x64 default skin, painted here in seven colours.
Image builtin_skin();

// A saved skin's tile picture: head, body, arms and legs seen flat from the
// front on 16 x 32, each pixel then a 4 x 4 block (64 x 128). The outer
// layer's pixels with alpha replace those under them; a legacy 64 x 32
// skin has none and shows its right arm and leg on both sides, unmirrored.
// None for a picture under 64 wide or neither 32 nor at least 64 high.
std::optional<Image> skin_front_picture(const Image& skin, bool slim);
// The same from decoded pixels; none when they hold fewer words than their
// size names.
std::optional<Image> skin_front_picture(const codec::Pixels& skin, bool slim);

}  // namespace dori_canvas::image
