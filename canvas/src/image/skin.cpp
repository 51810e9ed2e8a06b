/*
 * Cuts a 64-pixel-wide skin into pictures of head, body, arms and legs, and joins some of them
 * into front views. SkinParts::load() decodes the bytes and passes a 64x64 or 64x32 skin to cut();
 * with no bytes, a failed decode or another size it cuts the built-in skin instead. In the 32-row
 * form the left limbs are made from the right ones. The skin_front_picture() functions stand apart
 * from this path and return one enlarged figure.
 */
#include "dori/canvas/image/skin.hpp"

#include <utility>

#include "dori/canvas/codec/codec.hpp"

namespace dori_canvas::image {

namespace {

constexpr std::uint32_t kHair = 0xff2a2224;
constexpr std::uint32_t kSkin = 0xffc99a7c;
constexpr std::uint32_t kEye = 0xff201818;
constexpr std::uint32_t kMouth = 0xff8a5a4a;
constexpr std::uint32_t kStripe = 0xffd7262d;
constexpr std::uint32_t kTrousers = 0xff3a3540;
constexpr std::uint32_t kShoe = 0xff17131a;

// Position and size of a rectangle, its end exclusive: {8, 8, 8, 8} paints columns and rows 8 to
// 15.
struct Fill {
  std::uint32_t x, y, w, h, colour;
};

// Painted in order, later fills over earlier ones.
constexpr Fill kDefaultSkin[] = {
    {0, 0, 32, 16, kHair},      {8, 8, 8, 8, kSkin},       {9, 11, 2, 1, kEye},
    {13, 11, 2, 1, kEye},       {10, 14, 4, 1, kMouth},    {16, 16, 24, 16, kHair},
    {23, 20, 2, 12, kStripe},   {40, 16, 16, 16, kHair},   {40, 30, 16, 2, kSkin},
    {32, 48, 16, 16, kHair},    {32, 62, 16, 2, kSkin},    {0, 16, 16, 16, kTrousers},
    {0, 30, 16, 2, kShoe},      {16, 48, 16, 16, kTrousers}, {16, 62, 16, 2, kShoe},
};

// Any negative value would do, as crop_with_overlay() tests for overlay_x >= 0.
constexpr std::int32_t kNoOverlay = -1;

SkinParts::Picture share(Image image) { return std::make_shared<const Image>(std::move(image)); }

// Overwrites without blending, clear pixels included. The piece has to fit, because set() ends the
// process outside the picture.
void paste(Image& onto, const Image& piece, std::uint32_t at_x, std::uint32_t at_y) {
  for (std::uint32_t y = 0; y < piece.height(); ++y) {
    for (std::uint32_t x = 0; x < piece.width(); ++x) onto.set(at_x + x, at_y + y, piece.get(x, y));
  }
}

}  // namespace

Image builtin_skin() {
  // Starts fully clear, and the fills leave the second-layer areas untouched, so cut() finds alpha
  // 0 there and blends nothing.
  Image skin(64, 64);
  for (const Fill& f : kDefaultSkin) {
    for (std::uint32_t y = f.y; y < f.y + f.h; ++y) {
      for (std::uint32_t x = f.x; x < f.x + f.w; ++x) skin.set(x, y, f.colour);
    }
  }
  return skin;
}

SkinParts SkinParts::cut(const Image& skin, bool legacy, bool slim) {
  const std::uint32_t s = slim ? 1 : 0;
  const std::uint32_t arm = 4 - s;
  // Second layers of everything but the head exist only in 64x64 skins.
  auto layer = [legacy](std::int32_t x) { return legacy ? kNoOverlay : x; };
  auto crop = [&skin](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::int32_t ox,
                      std::uint32_t oy) { return skin.crop_with_overlay(x, y, w, h, ox, oy); };

  SkinParts parts;
  parts.head_right = share(crop(0, 8, 8, 8, 32, 8));
  parts.head_left = share(crop(16, 8, 8, 8, 48, 8));
  parts.body_right = share(crop(16, 20, 4, 12, layer(16), 36));
  parts.body_left = share(crop(28, 20, 4, 12, layer(28), 36));
  Image arm_right = crop(40, 20, 4, 12, layer(40), 36);
  // A slim arm's front is 3 wide and starts at 36, so the side after it starts at 39 instead of
  // 40; its second layer moves from 56 to 55 in the same way.
  Image arm_left = legacy ? arm_right.flipped() : crop(40 - s, 52, 4, 12, static_cast<std::int32_t>(56 - s), 52);
  Image leg_right = crop(0, 20, 4, 12, layer(0), 36);
  Image leg_left = legacy ? leg_right.flipped() : crop(24, 52, 4, 12, 8, 52);
  parts.arm_left_dark = share(arm_left.darkened());
  parts.arm_right_dark = share(arm_right.darkened());
  parts.leg_left_dark = share(leg_left.darkened());
  parts.leg_right_dark = share(leg_right.darkened());

  const SkinParts::Picture face = share(crop(8, 8, 8, 8, 40, 8));
  // The head takes rows 0 to 7, body and arms 8 to 19, and legs 20 to 31. Across, the arms stand
  // either side of the 8 middle columns.
  Image figure(16, 32);
  const Image right_arm_front = crop(44, 20, arm, 12, layer(44), 36);
  const Image right_leg_front = crop(4, 20, 4, 12, layer(4), 36);
  paste(figure, *face, 4, 0);
  // A 3-wide arm starts at column 1, so it still touches the body at column 4 and leaves column 0
  // clear.
  paste(figure, right_arm_front, 4 - arm, 8);
  paste(figure, crop(20, 20, 8, 12, layer(20), 36), 4, 8);
  paste(figure, legacy ? right_arm_front.flipped() : crop(36, 52, arm, 12, 52, 52), 12, 8);
  paste(figure, right_leg_front, 4, 20);
  paste(figure, legacy ? right_leg_front.flipped() : crop(20, 52, 4, 12, 4, 52), 8, 20);
  parts.front_figure = share(std::move(figure));

  parts.face_square = face;
  // The upper 8 of the body's 12 rows, to make a square.
  parts.torso_square = share(crop(20, 20, 8, 8, layer(20), 36));
  Image legs(8, 8);
  // Starts 4 rows down the leg at 24, so the square shows the lower 8 of its 12 rows.
  const Image right_shin = crop(4, 24, 4, 8, layer(4), 40);
  paste(legs, right_shin, 0, 0);
  paste(legs, legacy ? right_shin.flipped() : crop(20, 56, 4, 8, 4, 56), 4, 0);
  parts.legs_square = share(std::move(legs));

  // Moved last: the darkened and mirrored pictures above are still made from these limbs.
  parts.arm_right = share(std::move(arm_right));
  parts.arm_left = share(std::move(arm_left));
  parts.leg_right = share(std::move(leg_right));
  parts.leg_left = share(std::move(leg_left));
  return parts;
}

std::optional<Image> skin_front_picture(const Image& skin, bool slim) {
  const std::uint32_t w = skin.width(), h = skin.height();
  // A height of 48 is refused, as it fits neither layout. Larger skins pass, but the pieces read
  // no further than their top left 64x64 pixels.
  if (w < 64 || (h != 32 && h < 64)) return std::nullopt;
  const bool legacy = h == 32;
  const std::uint32_t arm = slim ? 3 : 4;
  struct Piece {
    std::uint32_t x, y, width, height, to_x, to_y;
  };
  const Piece base[] = {
      {8, 8, 8, 8, 4, 0},                                        // head
      {20, 20, 8, 12, 4, 8},                                     // body
      {44, 20, arm, 12, 4 - arm, 8},                             // right arm
      {legacy ? 44u : 36u, legacy ? 20u : 52u, arm, 12, 12, 8},  // left arm
      {4, 20, 4, 12, 4, 20},                                     // right leg
      {legacy ? 4u : 20u, legacy ? 20u : 52u, 4, 12, 8, 20},     // left leg
  };
  const Piece outer[] = {
      {40, 8, 8, 8, 4, 0}, {20, 36, 8, 12, 4, 8}, {44, 36, arm, 12, 4 - arm, 8},
      {52, 52, arm, 12, 12, 8}, {4, 36, 4, 12, 4, 20}, {4, 52, 4, 12, 8, 20},
  };
  Image figure(16, 32);
  const auto copy = [&](const Piece& p, bool only_seen) {
    for (std::uint32_t y = 0; y < p.height; ++y) {
      for (std::uint32_t x = 0; x < p.width; ++x) {
        const std::uint32_t pixel = skin.get(p.x + x, p.y + y);
        // Base pieces replace even with clear pixels; outer ones skip alpha 0 and otherwise
        // replace without blending, so a half-clear pixel hides the one below.
        if (!only_seen || pixel >> 24 != 0) figure.set(p.to_x + x, p.to_y + y, pixel);
      }
    }
  };
  for (const Piece& p : base) copy(p, false);
  if (!legacy) {
    for (const Piece& p : outer) copy(p, true);
  }
  Image picture(64, 128);
  for (std::uint32_t y = 0; y < 128; ++y) {
    // Each figure pixel becomes a 4x4 block: (1, 0) fills columns 4 to 7 of rows 0 to 3.
    for (std::uint32_t x = 0; x < 64; ++x) picture.set(x, y, figure.get(x / 4, y / 4));
  }
  return picture;
}

std::optional<Image> skin_front_picture(const codec::Pixels& skin, bool slim) {
  // Checked here because from_pixels() ends the process on a mismatch.
  if (skin.argb.size() != static_cast<std::size_t>(skin.width) * skin.height) return std::nullopt;
  return skin_front_picture(Image::from_pixels(skin.width, skin.height, skin.argb), slim);
}

SkinParts SkinParts::load(std::optional<std::span<const std::uint8_t>> encoded, bool slim) {
  if (encoded) {
    auto decoded = codec::decode(*encoded, kClassicSkin);
    if (decoded && decoded->width == 64 && (decoded->height == 64 || decoded->height == 32)) {
      const bool legacy = decoded->height == 32;
      const Image skin = Image::from_pixels(decoded->width, decoded->height, std::move(decoded->argb));
      return cut(skin, legacy, slim);
    }
  }
  // The built-in skin is painted with 4-wide arms in the 64-row layout, so the caller's slim is
  // not used.
  return cut(builtin_skin(), false, false);
}

}  // namespace dori_canvas::image
