// PNG through libpng's full API (the simplified one converts gamma). libpng
// reports errors by longjmp: the setjmp frames below hold only trivially
// destructible locals, and every owned resource lives in the caller.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "internal.hpp"

namespace dori_canvas::codec::detail {

// The error pointer is a message buffer of kMessageSize bytes.
constexpr std::size_t kMessageSize = 200;

namespace {

// A read cursor over the caller's bytes, with room for libpng's error text. `at` never passes
// `size`, so the subtraction in on_read cannot wrap.
struct PngInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
  char message[kMessageSize];
};

// libpng requires that an error handler does not return. Text longer than 199 characters is cut,
// and the buffer behind the error pointer must be kMessageSize bytes long.
void on_error(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<char*>(png_get_error_ptr(png)), kMessageSize, "%s", message);
  png_longjmp(png, 1);
}

// Drops warnings, which libpng would otherwise print to stderr.
void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngInput*>(png_get_io_ptr(png));
  // png_error jumps away, so the copy below runs only when all the bytes asked for are there.
  if (length > source->size - source->at) png_error(png, "the file ends early");
  std::memcpy(out, source->data + source->at, length);
  source->at += length;
}

struct PngOutput {
  std::vector<std::uint8_t> bytes;
  char message[kMessageSize];
};

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngOutput*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + length);
}

// Nothing is buffered, yet the function has to exist: given a null flush, libpng falls back to its
// stdio one and would treat our pointer as a FILE.
void on_flush(png_structp) {}

// A libpng read or write structure with its info structure.
template <bool kWrite>
class PngStruct {
  using Io = std::conditional_t<kWrite, PngOutput, PngInput>;

 public:
  // The io object is not owned and must outlive this one, as libpng keeps pointers to it and to
  // its message. Either creation can fail, so callers check ok() before use.
  explicit PngStruct(Io* io, const Bound& bound = kOwnPicture)
      : png_(kWrite ? png_create_write_struct(PNG_LIBPNG_VER_STRING, io->message, on_error, on_warning)
                    : png_create_read_struct(PNG_LIBPNG_VER_STRING, io->message, on_error, on_warning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {
    if (!png_ || !info_) return;
    if constexpr (kWrite) {
      png_set_write_fn(png_, io, on_write, on_flush);
    } else {
      png_set_read_fn(png_, io, on_read);
      // Makes libpng itself refuse a larger header, before any pixel memory is asked for.
      png_set_user_limits(png_, std::min(bound.width, kMaxSide), std::min(bound.height, kMaxSide));
      // No single chunk may make libpng allocate more than 8 MiB.
      png_set_chunk_malloc_max(png_, 8u << 20);
    }
  }
  // libpng accepts a null struct here, so this also serves a construction that failed halfway.
  ~PngStruct() {
    if constexpr (kWrite) {
      png_destroy_write_struct(&png_, &info_);
    } else {
      png_destroy_read_struct(&png_, &info_, nullptr);
    }
  }
  PngStruct(const PngStruct&) = delete;
  PngStruct& operator=(const PngStruct&) = delete;

  bool ok() const { return png_ && info_; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};
using Reader = PngStruct<false>;
using Writer = PngStruct<true>;

// Reads the header and sets the transforms to 8-bit BGRA.
bool read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const png_byte type = png_get_color_type(png, info);
  // Turns palettes into RGB, widens gray below 8 bits and makes a transparency chunk into alpha.
  // With the calls below, every colour type ends as 4 bytes a pixel.
  png_set_expand(png);
  png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Gives opaque alpha to pictures that have none; existing alpha is kept.
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the transforms to the info struct, so the row size read below is that of the output
  // and not of the file.
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  // The caller spaces its rows width * 4 bytes apart, 40 for a width of 10, so any other row size
  // would not fit them.
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

// Needs one pointer for each row of the picture. Reading on to the end of the file means that one
// cut off after its pixels is refused as well.
bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

dori::Result<Pixels> decode_png(std::span<const std::uint8_t> bytes, const Bound& bound) {
  // The text stands until libpng reports an error, so a header refused by the row size check still
  // has a message.
  PngInput source{bytes.data(), bytes.size(), 0, "unreadable"};
  Reader reader(&source, bound);
  if (!reader.ok()) return dori::Error("no memory for the PNG reader");
  png_uint_32 width = 0, height = 0;
  if (!read_header(reader.png(), reader.info(), &width, &height)) {
    return dori::Error(std::string("bad PNG picture: ") + source.message);
  }
  auto out = allocate(width, height, "PNG", bound);
  if (!out) return out;
  // These pointers lead into the picture itself, so the rows are decoded without a second copy.
  // The vector lives here because a jump out of read_rows() would skip its destructor.
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(out->argb.data() + static_cast<std::size_t>(y) * width);
  }
  if (!read_rows(reader.png(), rows.data())) return dori::Error(std::string("bad PNG picture: ") + source.message);
  return out;
}

}  // namespace dori_canvas::codec::detail

namespace dori_canvas::codec {

namespace {

// The header fields, filters and compression level have to be set before png_write_info, which
// sends the header out.
bool write_image(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Lets libpng choose a filter for each row, which costs time but usually gives a smaller file.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

// Expects straight alpha, as PNG stores it. A span longer than the picture is accepted and its
// rest ignored.
dori::Result<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height,
                                                  std::span<const std::uint32_t> argb) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      argb.size() < std::size_t{width} * height) {
    return dori::Error("no picture to write as PNG");
  }
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    const std::uint32_t p = argb[i];
    // Shifting gives the same byte order on any machine: 0x80FF0000 becomes FF 00 00 80, which is
    // red, green, blue, alpha.
    rgba[4 * i] = static_cast<std::uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<std::uint8_t>(p);
    rgba[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
  }
  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + std::size_t{y} * width * 4;
  // Declared before the writer, so it is destroyed after it; libpng holds pointers to both the
  // sink and its message.
  detail::PngOutput sink{{}, "unwritable"};
  detail::Writer writer(&sink);
  if (!writer.ok()) return dori::Error("no memory for the PNG writer");
  if (!write_image(writer.png(), writer.info(), width, height, rows.data())) {
    return dori::Error(std::string("cannot write the PNG picture: ") + sink.message);
  }
  return std::move(sink.bytes);
}

dori::Result<std::vector<std::uint8_t>> encode_png(const gfx::Image& image) {
  if (!image) return dori::Error("no picture to write as PNG");
  const auto width = static_cast<std::size_t>(image.width());
  const auto height = static_cast<std::size_t>(image.height());
  // The stride is in bytes and the pixels are words. Copying row by row leaves out any padding at
  // the row ends.
  const auto stride = static_cast<std::size_t>(image.stride()) / 4;
  std::vector<std::uint32_t> straight(width * height);
  for (std::size_t y = 0; y < height; ++y) std::copy_n(image.pixels() + y * stride, width, straight.data() + y * width);
  // Works on the copy, so the image keeps its premultiplied pixels.
  gfx::unpremultiply(straight.data(), straight.size());
  return encode_png(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), straight);
}

}  // namespace dori_canvas::codec
