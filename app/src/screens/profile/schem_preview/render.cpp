// The look of a block from its name and the isometric drawing of a grid.
#include <algorithm>
#include <cmath>

#include "dori/launcher/screens/profile/schem_preview/schem_preview.hpp"

namespace dori_launcher::screens::instance::schem_preview {

namespace {

struct Coloured {
  std::string_view word;
  std::uint8_t r, g, b, a;
};

// Compared with the whole name, since "light" as a part would also hide light_blue_wool.
constexpr std::string_view kNotDrawn[] = {"air", "cave_air", "void_air", "light", "barrier", "structure_void"};

// Only names holding one of these may take a dye's colour. Without this gate redstone_block would
// match the dye "red" before its own word is tried.
constexpr std::string_view kFamilies[] = {"wool",        "concrete", "terracotta", "stained_glass", "carpet",
                                          "shulker_box", "glazed",   "candle",     "banner",        "bed"};

// Matched at the start of the name, so light_blue_wool does not take "blue". No word here begins
// another, so their order is free.
constexpr Coloured kDyes[] = {
    {"white", 230, 232, 232, 255},     {"orange", 240, 118, 19, 255}, {"magenta", 190, 68, 180, 255},
    {"light_blue", 58, 175, 217, 255}, {"yellow", 248, 198, 39, 255}, {"lime", 112, 185, 25, 255},
    {"pink", 238, 141, 172, 255},      {"gray", 68, 73, 78, 255},     {"light_gray", 142, 142, 134, 255},
    {"cyan", 21, 137, 145, 255},       {"purple", 121, 42, 172, 255}, {"blue", 53, 57, 157, 255},
    {"brown", 114, 71, 40, 255},       {"green", 84, 109, 27, 255},   {"red", 170, 40, 35, 255},
    {"black", 28, 28, 33, 255},
};

// The first word the name holds wins.
constexpr Coloured kWords[] = {
    {"water", 55, 105, 220, 150},     {"lava", 232, 112, 28, 255},       {"glass", 180, 220, 235, 110},
    {"slime", 115, 190, 90, 190},     {"honey", 232, 162, 40, 210},      {"redstone", 188, 34, 24, 255},
    {"repeater", 170, 150, 145, 255}, {"comparator", 178, 152, 145, 255}, {"observer", 98, 96, 96, 255},
    {"piston", 166, 140, 94, 255},    {"hopper", 76, 76, 82, 255},       {"dispenser", 112, 112, 112, 255},
    {"dropper", 118, 118, 118, 255},  {"chest", 166, 116, 48, 255},      {"barrel", 140, 102, 58, 255},
    {"rail", 130, 112, 90, 255},      {"torch", 252, 205, 90, 255},      {"lantern", 244, 190, 90, 255},
    {"grass_block", 96, 148, 60, 255}, {"leaves", 62, 118, 46, 255},     {"kelp", 86, 130, 50, 255},
    {"melon", 128, 168, 42, 255},     {"pumpkin", 214, 124, 24, 255},    {"bamboo", 128, 160, 52, 255},
    {"cactus", 88, 128, 44, 255},     {"petal", 232, 150, 200, 255},     {"flower", 232, 170, 90, 255},
    {"deepslate", 78, 78, 84, 255},   {"blackstone", 48, 42, 50, 255},   {"obsidian", 32, 22, 46, 255},
    {"netherite", 66, 60, 62, 255},   {"nether", 112, 42, 42, 255},      {"end_stone", 220, 224, 164, 255},
    {"quartz", 234, 229, 220, 255},   {"iron", 214, 214, 214, 255},      {"gold", 245, 206, 62, 255},
    {"diamond", 96, 220, 214, 255},   {"emerald", 42, 198, 92, 255},     {"copper", 192, 108, 80, 255},
    {"prismarine", 98, 162, 150, 255}, {"sandstone", 216, 202, 154, 255}, {"sand", 219, 208, 162, 255},
    {"spruce", 112, 82, 50, 255},     {"birch", 196, 178, 124, 255},     {"dark_oak", 70, 46, 24, 255},
    {"oak", 160, 128, 78, 255},       {"dirt", 134, 96, 66, 255},        {"brick", 150, 98, 84, 255},
    {"cobble", 118, 118, 118, 255},   {"stone", 128, 128, 130, 255},
};

constexpr BlockLook kDefault{1, 150, 140, 130, 255};

BlockLook look_of(const Coloured& c) { return {1, c.r, c.g, c.b, c.a}; }

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// The faces of one cell, shaded as light falls from above and the left.
constexpr double kTopShade = 1.12;
constexpr double kFrontShade = 0.84;
constexpr double kSideShade = 0.66;

}  // namespace

BlockLook block_look(std::string_view name) {
  // The state goes first and the namespace second, so a colon inside the brackets cannot be taken
  // for the separator: minecraft:oak_log[axis=y] becomes oak_log. A name without a bracket stays
  // whole, because substr accepts npos as a length.
  name = name.substr(0, name.find('['));
  if (const auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  if (std::find(std::begin(kNotDrawn), std::end(kNotDrawn), name) != std::end(kNotDrawn)) return {};
  if (std::any_of(std::begin(kFamilies), std::end(kFamilies), [&](std::string_view f) { return contains(name, f); })) {
    for (const Coloured& dye : kDyes) {
      if (name.starts_with(dye.word)) return look_of(dye);
    }
  }
  for (const Coloured& word : kWords) {
    // Order in the table decides: dark_oak_planks also holds "oak", and sandstone holds both
    // "sand" and "stone", so the longer words must stand before the shorter ones.
    if (contains(name, word.word)) return look_of(word);
  }
  return kDefault;
}

// Fills the quad row by row, blending over what the buffer already holds, so the order of calls
// shows in the picture. Corners must go round the outline, as each is joined to the next. A buffer
// too small for the whole picture is left untouched.
void fill_quad(std::span<std::uint8_t> pixels, const std::array<Point, 4>& corners, const BlockLook& colour,
               double shade) {
  if (pixels.size() < static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4) return;
  const double a = colour.a / 255.0;
  // The shaded colour is multiplied by its alpha once here, ready for the blend below. A shade
  // above 1 can pass the byte range, so it is capped first: 232 * 1.12 = 259.84 becomes 255.
  const double source[3] = {std::min(colour.r * shade, 255.0) * a, std::min(colour.g * shade, 255.0) * a,
                            std::min(colour.b * shade, 255.0) * a};
  double low = corners[0].y;
  double high = corners[0].y;
  for (const Point& p : corners) {
    low = std::min(low, p.y);
    high = std::max(high, p.y);
  }
  // Rows outside the picture are cut off here, which keeps the pixel pointer within the buffer.
  const int first = static_cast<int>(std::max(0.0, std::floor(low)));
  const int end = static_cast<int>(std::min(static_cast<double>(kPictureHeight), std::ceil(high)));
  for (int row = first; row < end; ++row) {
    const double yc = row + 0.5;
    double left = 0;
    double right = 0;
    bool crossed = false;
    for (std::size_t i = 0; i < 4; ++i) {
      const Point& p0 = corners[i];
      const Point& p1 = corners[(i + 1) % 4];
      // The row's centre is tested against half-open edges, so a corner lying exactly on it is not
      // counted by both edges of a side. A level edge never passes, which also rules out a
      // division by zero in the next line.
      if (!((p0.y <= yc && yc < p1.y) || (p1.y <= yc && yc < p0.y))) continue;
      const double x = p0.x + (yc - p0.y) / (p1.y - p0.y) * (p1.x - p0.x);
      // Only the outermost crossings are kept, so the row is filled between them without gaps.
      // This suits convex quads, which the cube faces are.
      left = crossed ? std::min(left, x) : x;
      right = crossed ? std::max(right, x) : x;
      crossed = true;
    }
    if (!crossed) continue;
    // Each end widened by 0.35 px closes the seams between neighbouring faces.
    const double from = std::max(0.0, std::round(left - 0.35));
    const double to = std::min(static_cast<double>(kPictureWidth), std::round(right + 0.35));
    std::uint8_t* px = pixels.data() + (static_cast<std::size_t>(row) * kPictureWidth + static_cast<std::size_t>(from)) * 4;
    for (int x = static_cast<int>(from); x < static_cast<int>(to); ++x, px += 4) {
      // The buffer holds colours not multiplied by alpha, so the sum is divided by the new alpha.
      // Glass on a front face has red 180 * 0.84 = 151.2 and a = 110 / 255; over an opaque red of
      // 128 it gives 65.2 + 72.8 = 138. The floor of 0.001 covers the case where both alphas are
      // 0.
      const double d = px[3] / 255.0;
      const double under = d * (1 - a);
      const double alpha = a + under;
      const double divisor = std::max(alpha, 0.001);
      for (int c = 0; c < 3; ++c) px[c] = to_byte((source[c] + px[c] * under) / divisor);
      px[3] = to_byte(alpha * 255);
    }
  }
}

std::optional<std::vector<std::uint8_t>> render_pixels(const PreviewGrid& grid) {
  const std::uint32_t nx = grid.nx;
  const std::uint32_t ny = grid.ny;
  const std::uint32_t nz = grid.nz;
  if (nx == 0 || ny == 0 || nz == 0 || grid.cells.size() != static_cast<std::size_t>(nx) * ny * nz) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kPictureWidth) * kPictureHeight * 4, 0);
  const double w = static_cast<double>(nx) + nz;
  // The smallest of three limits: 456 px across, 276 px down, and 22 px for a cell so that tiny
  // builds do not fill the frame. A 10 x 10 x 10 grid has w = 20, giving 22.8, 13.8 and 22, so s
  // is 13.8.
  const double s = std::min({456.0 / w, 276.0 / (w / 2 + ny), 22.0});
  // The leftmost point is x = 0, z = nz, which lies nz * s left of the origin. Adding that back
  // and halving the spare width centres the drawing; the next line does the same for the top at y
  // = ny.
  const double ox = nz * s + (kPictureWidth - w * s) / 2;
  const double oy = ny * s + (kPictureHeight - (w / 2 + ny) * s) / 2;
  // A step along x goes s right and s / 2 down, a step along z goes s left and s / 2 down, and a
  // step in y goes s up.
  const auto at = [&](double x, double y, double z) { return Point{ox + (x - z) * s, oy + (x + z) * s / 2 - y * s}; };
  bool any = false;
  for (std::uint32_t y = 0; y < ny; ++y) {
    // Cells are painted from back to front: layers from the bottom up, and within a layer by
    // rising x + z, towards the viewer. Later faces cover earlier ones, as there is no depth
    // buffer, so this order must stay.
    for (std::uint32_t d = 0; d + 1 < nx + nz; ++d) {
      // The bounds keep z = d - x inside the grid. With nx = 3, nz = 2 and d = 3, x runs from 2 to
      // 2 and z is 1.
      const std::uint32_t x_from = d >= nz ? d - nz + 1 : 0;
      const std::uint32_t x_to = std::min(d, nx - 1);
      for (std::uint32_t x = x_from; x <= x_to; ++x) {
        const std::uint32_t z = d - x;
        const BlockLook& cell = grid.at(x, y, z);
        if (!cell.is_drawn()) continue;
        any = true;
        const double X = x, Y = y, Z = z;
        // Only the top and the two faces towards the viewer can be seen. Each is left out when an
        // opaque neighbour covers it, but stays behind a translucent one, which lets it show
        // through.
        if (y + 1 >= ny || !grid.at(x, y + 1, z).opaque()) {
          fill_quad(pixels, {at(X, Y + 1, Z), at(X + 1, Y + 1, Z), at(X + 1, Y + 1, Z + 1), at(X, Y + 1, Z + 1)}, cell,
                    kTopShade);
        }
        if (z + 1 >= nz || !grid.at(x, y, z + 1).opaque()) {
          fill_quad(pixels, {at(X, Y + 1, Z + 1), at(X + 1, Y + 1, Z + 1), at(X + 1, Y, Z + 1), at(X, Y, Z + 1)}, cell,
                    kFrontShade);
        }
        if (x + 1 >= nx || !grid.at(x + 1, y, z).opaque()) {
          fill_quad(pixels, {at(X + 1, Y + 1, Z + 1), at(X + 1, Y + 1, Z), at(X + 1, Y, Z), at(X + 1, Y, Z + 1)}, cell,
                    kSideShade);
        }
      }
    }
  }
  // A grid with nothing to draw gives no picture rather than a fully transparent one.
  if (!any) return std::nullopt;
  return pixels;
}

std::optional<dori_ui::image::Image> render_grid(const PreviewGrid& grid) {
  const auto pixels = render_pixels(grid);
  if (!pixels) return std::nullopt;
  return dori_ui::image::Image::from_rgba(kPictureWidth, kPictureHeight, *pixels);
}

}  // namespace dori_launcher::screens::instance::schem_preview
