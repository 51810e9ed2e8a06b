/*
 * Turns straight ARGB words or palette indices into PNG, JPEG, WebP and GIF bytes in memory, and
 * compares rendered images with golden PNG files. PNG and WebP go directly to libpng and libwebp,
 * JPEG and GIF through the project's own encoders. A failed encode comes back as empty Bytes,
 * without an error text. matches_golden() uses the same encode_png() to write a golden file when
 * asked to, and otherwise decodes the stored one and compares the two in premultiplied form.
 */
#include "codec_fixtures.hpp"

#include <png.h>
#include <webp/encode.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/codec/gif_writer.hpp"

namespace dori_canvas::testing {

namespace fs = std::filesystem;
namespace gif = dori_canvas::codec::gif;

namespace {

std::uint8_t byte(std::uint32_t word, int shift) { return static_cast<std::uint8_t>(word >> shift); }

// libpng calls this again and again with pieces of the file, so each piece goes at the end. The io
// pointer is the Bytes that write_png() registered.
void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Passed in place of null, for which libpng would use its stdio flush and take the io pointer for
// a FILE.
void no_flush(png_structp) {}

// Only trivially destructible locals live across setjmp.
bool write_png(png_structp png, png_infop info, Bytes* out, std::uint32_t width, std::uint32_t height, int depth,
               int type, bool interlaced, png_colorp palette, int palette_size, png_bytep alphas, png_bytepp rows) {
  // An error inside libpng jumps back to this line with a non-zero value. Nothing is freed here:
  // encode_png() owns the structs and destroys them on either result.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, append, no_flush);
  png_set_IHDR(png, info, width, height, depth, type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette != nullptr) {
    png_set_PLTE(png, info, palette, palette_size);
    png_set_tRNS(png, info, alphas, palette_size, nullptr);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// Set by the build: the compiler cache makes __FILE__ relative.
fs::path golden_dir() { return DORI_CANVAS_GOLDEN_DIR; }

}  // namespace

Bytes encode_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb, PngKind kind,
                 bool interlaced) {
  // Counts bytes per pixel: 16-bit RGBA has four channels of two bytes, while grey and palette
  // pictures take one byte.
  const int channels = kind == PngKind::Rgba8 ? 4 : kind == PngKind::Rgb8 ? 3 : kind == PngKind::Rgba16 ? 8 : 1;
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(width * static_cast<std::size_t>(channels)));
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t p = argb[y * width + x];
      png_byte* to = rows[y].data() + x * static_cast<std::size_t>(channels);
      // 0x80112233 becomes 11 22 33 80, the order PNG stores. Rgb8 copies the first three and so
      // drops alpha; Gray8 takes the green byte alone, without weighting.
      const png_byte rgba[4] = {byte(p, 16), byte(p, 8), byte(p, 0), byte(p, 24)};
      switch (kind) {
        case PngKind::Rgba8: std::memcpy(to, rgba, 4); break;
        case PngKind::Rgb8: std::memcpy(to, rgba, 3); break;
        case PngKind::Gray8: to[0] = rgba[1]; break;
        case PngKind::Rgba16:
          // Writing a byte twice multiplies it by 257, so 0xFF becomes 0xFFFF, and the order of
          // the two bytes does not matter.
          for (int c = 0; c < 4; ++c) to[2 * c] = to[2 * c + 1] = rgba[c];
          break;
        case PngKind::Palette: {
          std::size_t i = 0;
          // Entries are told apart by alpha as well as colour, since tRNS stores one alpha per
          // palette entry. The index is a single byte, so a picture may have at most 256 such
          // pairs.
          while (i < palette.size() && !(palette[i].red == rgba[0] && palette[i].green == rgba[1] &&
                                         palette[i].blue == rgba[2] && alphas[i] == rgba[3])) {
            ++i;
          }
          if (i == palette.size()) {
            palette.push_back(png_color{rgba[0], rgba[1], rgba[2]});
            alphas.push_back(rgba[3]);
          }
          to[0] = static_cast<png_byte>(i);
          break;
        }
      }
    }
  }
  const int type = kind == PngKind::Rgb8     ? PNG_COLOR_TYPE_RGB
                   : kind == PngKind::Gray8   ? PNG_COLOR_TYPE_GRAY
                   : kind == PngKind::Palette ? PNG_COLOR_TYPE_PALETTE
                                              : PNG_COLOR_TYPE_RGBA;
  std::vector<png_bytep> row_pointers;
  for (auto& row : rows) row_pointers.push_back(row.data());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Bytes out;
  // The vectors live in this function and write_png() gets raw pointers, so a jump out of libpng
  // skips no destructor. The palette is filled only for PngKind::Palette; null for the other kinds
  // leaves out PLTE and tRNS.
  const bool ok = write_png(png, info, &out, width, height, kind == PngKind::Rgba16 ? 16 : 8, type, interlaced,
                            palette.empty() ? nullptr : palette.data(), static_cast<int>(palette.size()),
                            alphas.data(), row_pointers.data());
  png_destroy_write_struct(&png, &info);
  return ok ? out : Bytes{};
}

Bytes encode_jpeg(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb, int quality,
                  bool gray) {
  auto out = codec::encode_jpeg(width, height, argb, quality, gray);
  return out ? std::move(*out) : Bytes{};
}

Bytes encode_webp_lossless(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& argb) {
  std::uint8_t* encoded = nullptr;
  // libwebp wants B, G, R, A in memory, which is how a 0xAARRGGBB word lies on a little-endian
  // machine. The stride is in bytes, hence width * 4.
  const std::size_t size = WebPEncodeLosslessBGRA(reinterpret_cast<const std::uint8_t*>(argb.data()),
                                                  static_cast<int>(width), static_cast<int>(height),
                                                  static_cast<int>(width * 4), &encoded);
  Bytes out(encoded, encoded + size);
  WebPFree(encoded);
  return out;
}

Bytes encode_gif(int screen_width, int screen_height, int left, int top, int width, int height,
                 const std::vector<std::uint8_t>& indices, const std::vector<std::uint32_t>& palette,
                 int transparent, bool interlaced) {
  gif::Frame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  frame.indices = indices;
  frame.transparent = transparent;
  frame.interlaced = interlaced;
  auto out = gif::write(gif::Animation{screen_width, screen_height, palette, {std::move(frame)}, false});
  return out ? std::move(*out) : Bytes();
}

::testing::AssertionResult matches_golden(const gfx::Image& image, const std::string& name, int tolerance) {
  const fs::path file = golden_dir() / (name + ".png");
  const auto width = static_cast<std::uint32_t>(image.width());
  const auto height = static_cast<std::uint32_t>(image.height());
  std::vector<std::uint32_t> actual;
  for (std::uint32_t y = 0; y < height; ++y) {
    // The stride is in bytes and may exceed the width, so rows are copied one at a time to leave
    // padding out.
    const std::uint32_t* row = image.pixels() + y * static_cast<std::size_t>(image.stride() / 4);
    actual.insert(actual.end(), row, row + width);
  }
  const char* update = std::getenv("DORI_UPDATE_GOLDEN");
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    // Rendered pixels are premultiplied but PNG stores straight alpha, so a copy is converted
    // first. This mode returns success without comparing anything.
    std::vector<std::uint32_t> straight = actual;
    gfx::unpremultiply(straight.data(), straight.size());
    const Bytes png = encode_png(width, height, straight);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    return ::testing::AssertionSuccess() << "wrote " << file;
  }
  std::ifstream in(file, std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto golden = codec::decode(bytes, dori_canvas::codec::kOwnPicture);
  if (!golden) return ::testing::AssertionFailure() << file << ": " << golden.error().message;
  if (golden->width != width || golden->height != height) {
    return ::testing::AssertionFailure() << "size " << width << "x" << height << ", golden " << golden->width << "x"
                                         << golden->height;
  }
  // In premultiplied form a pixel with alpha 0 is 0 in each channel, so a colour that cannot be
  // seen does not count as a difference.
  gfx::premultiply(golden->argb.data(), golden->argb.size());
  int worst = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = std::abs(int{byte(actual[i], shift)} - int{byte(golden->argb[i], shift)});
      // Strictly greater keeps the first pixel that has the largest difference. With a width of
      // 10, index 23 is reported as (3, 2).
      if (d > worst) worst = d, at = i;
    }
  }
  if (worst > tolerance) {
    return ::testing::AssertionFailure() << name << " differs by " << worst << " at (" << at % width << ", "
                                         << at / width << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace dori_canvas::testing
