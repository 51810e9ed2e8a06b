// Draws the launcher's own pictures: the logo and the tester build's logo,
// the badges, the coin, the ten profile pictures (from the outlines in
// glyphs.txt), the Minecraft version pictures, the cosmetic kinds' pictures, the menu look cards' pictures,
// the Customize preview's panorama and the desktop icons. Writes them as PNG files into a
// folder and a C++ source that embeds the pictures (not the desktop icons)
// with their names in table order.
//   dori_pictures <folder> <source.cpp> <header to include> <glyphs.txt> <badge font>
// The output depends only on this file and the two inputs.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>

#include "../common/incbin.hpp"
#include "kinds.hpp"
#include "menu_looks.hpp"
#include "paints.hpp"
#include "versions.hpp"
#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/font/font.hpp"
#include "dori/canvas/gfx/path.hpp"
#include "dori/canvas/gfx/surface.hpp"

namespace {

namespace gfx = dori_canvas::gfx;
using dori_pictures::fill;
using dori_pictures::linear;
using dori_pictures::rgb;
using dori_pictures::stroke;
namespace cf = dori_canvas::font;

constexpr const char* kBadgeFamily = "Dori Pictures Badge";

// The launcher's palette (the .root colours of launcher.css).
constexpr std::uint32_t kAccentLight = 0xEF3A41;
constexpr std::uint32_t kAccentDeep = 0xA3141B;
constexpr std::uint32_t kGold = 0xF7C04A;
constexpr std::uint32_t kGoldDeep = 0xD9822B;
constexpr std::uint32_t kGoldInk = 0x2A1E02;

gfx::Path svg(std::string_view data) {
  std::optional<gfx::Path> path = gfx::Path::parse_svg(data);
  if (!path) {
    std::cerr << "bad path data: " << data << "\n";
    std::exit(1);
  }
  return *path;
}

// The letter D with a four-pointed spark in its bowl, on a 500 grid; its
// ink spans 143-369, a little right of the middle as a D's weight asks.
void draw_mark(gfx::Canvas& canvas, gfx::Rgba ink) {
  canvas.draw_path(svg("M166 138H234A112 112 0 0 1 234 362H166Z"), stroke(ink, 46));
  canvas.draw_path(svg("M256 208Q261 245 298 250Q261 255 256 292Q251 255 214 250Q251 245 256 208Z"), fill(ink));
}

// The logo on a 500 grid: a rounded tile in the accent (gold for the
// tester build) with a soft top light and the mark.
void draw_logo(gfx::Canvas& canvas, bool tester) {
  const gfx::RRect tile = gfx::RRect::make(gfx::Rect::xywh(20, 20, 460, 460), 122, 122);
  canvas.draw_rrect(tile, tester ? linear({20, 20}, {480, 480}, rgb(kGold), rgb(kGoldDeep))
                                 : linear({20, 20}, {480, 480}, rgb(kAccentLight), rgb(kAccentDeep)));
  const int saved = canvas.save();
  canvas.clip_rrect(tile);
  canvas.draw_rect(gfx::Rect::xywh(20, 20, 460, 240), linear({0, 20}, {0, 260}, rgb(0xFFFFFF, 0.20f), rgb(0xFFFFFF, 0)));
  canvas.restore_to_count(saved);
  canvas.draw_rrect(gfx::RRect::make(gfx::Rect::xywh(21.5, 21.5, 457, 457), 120.5, 120.5),
                    stroke(rgb(0xFFFFFF, 0.16f), 3));
  draw_mark(canvas, tester ? rgb(kGoldInk) : rgb(0xFFFFFF));
}

// The coin on a 500 grid: a gold disc with a rim, an inner ring and the mark.
void draw_coin(gfx::Canvas& canvas) {
  canvas.draw_oval(gfx::Rect::xywh(16, 16, 468, 468), linear({16, 16}, {484, 484}, rgb(0xFFD873), rgb(kGoldDeep)));
  canvas.draw_oval(gfx::Rect::xywh(30, 30, 440, 440), stroke(rgb(0xB86A16), 20));
  canvas.draw_oval(gfx::Rect::xywh(78, 78, 344, 344), stroke(rgb(kGoldInk, 0.22f), 8));
  const int saved = canvas.save();
  canvas.translate(250, 250);
  canvas.scale(0.72, 0.72);
  canvas.translate(-256, -250);
  draw_mark(canvas, rgb(kGoldInk));
  canvas.restore_to_count(saved);
}

// Where anything was drawn: left, top, right, bottom in pixels.
std::array<int, 4> ink_bounds(const gfx::Image& image) {
  std::array<int, 4> box{image.width(), image.height(), -1, -1};
  const int words = image.stride() / 4;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(words) + static_cast<std::size_t>(x)] >>
           24) == 0) {
        continue;
      }
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

// The OG badge, 512 x 256: a gold pill with the letters centred by their ink.
void draw_og_badge(gfx::Canvas& canvas) {
  const gfx::RRect pill = gfx::RRect::make(gfx::Rect::xywh(8, 8, 496, 240), 120, 120);
  canvas.draw_rrect(pill, linear({8, 8}, {504, 248}, rgb(0xFFD873), rgb(kGoldDeep)));
  canvas.draw_rrect(gfx::RRect::make(gfx::Rect::xywh(11, 11, 490, 234), 117, 117), stroke(rgb(kGoldInk, 0.22f), 6));

  auto letters = gfx::Surface::make(512, 256);
  cairo_t* cr = letters->canvas().native();
  cairo_set_source_rgba(cr, rgb(kGoldInk).r, rgb(kGoldInk).g, rgb(kGoldInk).b, 1);
  cf::Font{kBadgeFamily, 150, true}.draw(cr, "OG", 40, 200);
  const gfx::Image text = letters->snapshot();
  const std::array<int, 4> ink = ink_bounds(text);
  const double dx = (512.0 - (ink[2] + 1 - ink[0])) / 2 - ink[0];
  const double dy = (256.0 - (ink[3] + 1 - ink[1])) / 2 - ink[1];
  canvas.draw_image(text, std::round(dx), std::round(dy), gfx::Sampling::Linear, fill(rgb(0, 1)));
}

struct Glyph {
  std::string name;
  std::uint32_t from;
  std::uint32_t to;
};

// A profile picture, 1024 x 1024: a full tile in the glyph's colours with a
// soft top light, the outline in white.
void draw_glyph(gfx::Canvas& canvas, const Glyph& glyph, std::string_view outline) {
  canvas.draw_rect(gfx::Rect::xywh(0, 0, 1024, 1024), linear({0, 0}, {1024, 1024}, rgb(glyph.from), rgb(glyph.to)));
  canvas.draw_rect(gfx::Rect::xywh(0, 0, 1024, 520), linear({0, 0}, {0, 520}, rgb(0xFFFFFF, 0.16f), rgb(0xFFFFFF, 0)));
  const int saved = canvas.save();
  canvas.translate(512, 512);
  canvas.scale(600.0 / 24, 600.0 / 24);
  canvas.translate(-12, -12);
  canvas.draw_path(svg(outline), stroke(rgb(0xFFFFFF), 1.9));
  canvas.restore_to_count(saved);
}

std::string png_of(int width, int height, const std::function<void(gfx::Canvas&)>& draw) {
  auto surface = gfx::Surface::make(width, height);
  draw(surface->canvas());
  auto png = dori_canvas::codec::encode_png(surface->snapshot());
  if (!png) {
    std::cerr << "cannot encode a picture\n";
    std::exit(1);
  }
  return {png->begin(), png->end()};
}

// The logo drawn at a size (its 500 grid scaled).
std::string logo_png(int size, bool tester) {
  return png_of(size, size, [&](gfx::Canvas& c) {
    c.scale(size / 500.0, size / 500.0);
    draw_logo(c, tester);
  });
}

std::map<std::string, std::string> read_outlines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::map<std::string, std::string> out;
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return out;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: dori_pictures <folder> <source.cpp> <header> <glyphs.txt> <badge font>\n";
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
  const std::map<std::string, std::string> outlines = read_outlines(argv[4]);
  const std::vector<std::uint8_t> font = read_bytes(argv[5]);
  if (font.empty()) {
    std::cerr << "cannot read " << argv[5] << "\n";
    return 1;
  }
  cf::register_font(kBadgeFamily, true, font);

  std::vector<std::pair<std::string, std::string>> pictures;
  pictures.emplace_back("logo.png", logo_png(500, false));
  pictures.emplace_back("logo-dev.png", logo_png(500, true));
  // The window's icon: what a desktop shows of it, and what the window keeps.
  pictures.emplace_back("logo-256.png", logo_png(256, false));
  pictures.emplace_back("logo-dev-256.png", logo_png(256, true));
  const std::string og = png_of(512, 256, draw_og_badge);
  pictures.emplace_back("badge_og.png", og);
  pictures.emplace_back("badges/og.png", og);
  pictures.emplace_back("badges/dori.png", logo_png(128, false));
  pictures.emplace_back("dori-coin.png", png_of(96, 96, [](gfx::Canvas& c) {
                          c.scale(96 / 500.0, 96 / 500.0);
                          draw_coin(c);
                        }));
  const Glyph glyphs[] = {
      {"star", 0xFFC94D, 0xE0862A},   {"book", 0x5AA9FF, 0x3559D1},    {"sword", 0x9AA6BC, 0x4E576B},
      {"flame", 0xFF8A3D, 0xD7262D},  {"anvil", 0x767B88, 0x363942},   {"skull", 0xBCA6FF, 0x6C4FD8},
      {"shield", 0x3DDC97, 0x198A5A}, {"potion", 0xE862C9, 0x8E2A9E}, {"diamond", 0x5FE3F0, 0x2588B8},
      {"compass", 0xFFB35A, 0xD8552B},
  };
  for (const Glyph& g : glyphs) {
    const auto outline = outlines.find(g.name);
    if (outline == outlines.end()) {
      std::cerr << "no outline named " << g.name << " in " << argv[4] << "\n";
      return 1;
    }
    pictures.emplace_back("icons/" + g.name + ".png",
                          png_of(1024, 1024, [&](gfx::Canvas& c) { draw_glyph(c, g, outline->second); }));
  }

  const std::span<const std::string_view> versions = dori_pictures::picture_versions();
  for (std::size_t i = 0; i < versions.size(); ++i) {
    pictures.emplace_back("versions/" + std::string(versions[i]) + ".png",
                          png_of(dori_pictures::kVersionWidth, dori_pictures::kVersionHeight,
                                 [&](gfx::Canvas& c) { dori_pictures::draw_version(c, i); }));
  }

  const std::span<const std::string_view> kinds = dori_pictures::kind_names();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    pictures.emplace_back("kinds/" + std::string(kinds[i]) + ".png", dori_pictures::kind_png(i));
  }

  pictures.emplace_back("menu-looks/glass.png", dori_pictures::glass_menu_png());
  pictures.emplace_back("menu-looks/classic.png", dori_pictures::classic_menu_png());
  pictures.emplace_back("menu-looks/dori-menus.jpg", dori_pictures::dori_screens_jpeg());
  pictures.emplace_back("menu-looks/minecraft-menus.jpg", dori_pictures::minecraft_screens_jpeg());
  pictures.emplace_back("panorama.jpg", dori_pictures::panorama_jpeg());

  std::ostringstream assembly;
  std::ostringstream symbols;
  std::ostringstream table;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto& [name, bytes] = pictures[i];
    const std::filesystem::path file = folder / "pictures" / name;
    std::filesystem::create_directories(file.parent_path());
    if (!dori_tools::write_file(file, bytes)) {
      std::cerr << "cannot write " << file << "\n";
      return 1;
    }
    const std::string symbol = "dori_launcher_picture_" + std::to_string(i);
    assembly << dori_tools::incbin_line(symbol, file, bytes);
    symbols << "extern const unsigned char " << symbol << "[];\n";
    table << "      Picture{\"" << name << "\", {" << symbol << ", " << bytes.size() << "}},\n";
  }
  // The desktop's icon theme sizes.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string edge = std::to_string(size);
    const std::filesystem::path file = folder / "hicolor" / (edge + "x" + edge) / "apps" / "dado-divovu-launcher.png";
    std::filesystem::create_directories(file.parent_path());
    if (!dori_tools::write_file(file, logo_png(size, false))) {
      std::cerr << "cannot write " << file << "\n";
      return 1;
    }
  }

  std::ostringstream source;
  source << "// Generated at build time by tools/pictures; do not edit.\n"
         << "#include \"" << argv[3] << "\"\n\n"
         << "asm(\".section .rodata\\n\"\n" << assembly.str() << "    \".previous\\n\");\n\n"
         << "extern \"C\" {\n" << symbols.str() << "}\n\n"
         << "namespace dori_launcher::res {\n\n"
         << "std::span<const Picture> picture_table() {\n"
         << "  static const Picture table[] = {\n" << table.str() << "  };\n"
         << "  return table;\n}\n\n}  // namespace dori_launcher::res\n";
  if (!dori_tools::write_file(argv[2], source.str())) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
