// PNG through libpng's full API (the simplified one converts gamma). libpng
// reports errors by longjmp: the setjmp frames below hold only trivially
// destructible locals, and every owned resource lives in the caller.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "internal.hpp"

namespace dori_canvas::codec::detail {

namespace {

struct PngInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
  char message[200];
};

void on_error(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngInput*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngInput*>(png_get_io_ptr(png));
  if (length > source->size - source->at) png_error(png, "the file ends early");
  std::memcpy(out, source->data + source->at, length);
  source->at += length;
}

class Reader {
 public:
  explicit Reader(PngInput* source)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, source, on_error, on_warning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {
    if (png_ && info_) {
      png_set_read_fn(png_, source, on_read);
      png_set_user_limits(png_, kMaxSide, kMaxSide);
      png_set_chunk_malloc_max(png_, 8u << 20);
    }
  }
  ~Reader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool ok() const { return png_ && info_; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// Reads the header and sets the transforms to 8-bit BGRA.
bool read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const png_byte type = png_get_color_type(png, info);
  png_set_expand(png);
  png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

dori::Result<Pixels> decode_png(std::span<const std::uint8_t> bytes) {
  PngInput source{bytes.data(), bytes.size(), 0, "unreadable"};
  Reader reader(&source);
  if (!reader.ok()) return dori::Error("no memory for the PNG reader");
  png_uint_32 width = 0, height = 0;
  if (!read_header(reader.png(), reader.info(), &width, &height)) {
    return dori::Error(std::string("bad PNG picture: ") + source.message);
  }
  auto out = allocate(width, height, "PNG");
  if (!out) return out;
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(out->argb.data() + static_cast<std::size_t>(y) * width);
  }
  if (!read_rows(reader.png(), rows.data())) return dori::Error(std::string("bad PNG picture: ") + source.message);
  return out;
}

}  // namespace dori_canvas::codec::detail
