// JPEG through libjpeg-turbo. Its errors longjmp back into the frames
// below, which hold only trivially destructible locals; the decompressor
// is owned by the caller. A file that ends early is refused, not padded.

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <string>
#include <vector>

#include "internal.hpp"

namespace dori_canvas::codec::detail {

// Decodes JPEG files to 32-bit pixels and encodes pixels to JPEG, with libjpeg's fatal errors
// turned into returned ones. A Decompressor or Compressor owns the library's struct and its
// JpegErrors; each helper that calls into libjpeg sets the jump target anew, because a jump into a
// frame that has returned is undefined. Decoding reads the header, allocates within the bound and
// then reads the rows. Encoding compresses into a buffer that libjpeg allocates, and copies the
// result out.
struct JpegErrors {
  jpeg_error_mgr base;  // first, so libjpeg's pointer is ours
  std::jmp_buf jump;
  bool ended_early;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// while cinfo still holds the error's parameters.
void jpeg_error_exit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  errors->base.format_message(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

namespace {

// When the data runs out, libjpeg only warns, inserts an end marker and carries on with filler.
// The flag is how decode_jpeg learns of it; other warnings and trace messages are dropped.
void on_message(j_common_ptr cinfo, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  if (level < 0 && errors->base.msg_code == JWRN_JPEG_EOF) errors->ended_early = true;
}

class Decompressor {
 public:
  Decompressor() {
    errors_.ended_early = false;
    errors_.message[0] = '\0';
    // jpeg_std_error fills in every callback, so ours are set after it. The whole manager has to
    // be ready before create(), which can already fail through it.
    info_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = jpeg_error_exit;
    errors_.base.emit_message = on_message;
    created_ = create(&info_, &errors_);
  }
  ~Decompressor() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  // info_.err points into this object's own errors_, so a copy would report into the wrong object.
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  bool created() const { return created_; }
  j_decompress_ptr info() { return &info_; }
  JpegErrors& errors() { return errors_; }

 private:
  static bool create(j_decompress_ptr info, JpegErrors* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    return true;
  }

  jpeg_decompress_struct info_{};
  JpegErrors errors_{};
  bool created_ = false;
};

// Leaves the output size and colour space set but starts no decoding, so the caller can check the
// size against its bound first. The data is not copied and has to outlive read_rows().
bool read_header(j_decompress_ptr info, JpegErrors* errors, const std::uint8_t* data, unsigned long size) {
  if (setjmp(errors->jump)) return false;
  // Limits libjpeg's own working memory to 512 MiB, which matters for progressive files that
  // buffer the whole image. It is set after creation, which builds info->mem.
  info->mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(info, data, size);
  jpeg_read_header(info, TRUE);
  // CMYK files keep CMYK; the rest become BGRA with opaque alpha.
  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  // Fills output_width and output_height before decompression starts; they depend on the settings
  // made above.
  jpeg_calc_output_dimensions(info);
  return true;
}

// Decodes straight into the picture. The pixels must hold output_width * output_height words: CMYK
// and BGRA both take 4 bytes a pixel. With a width of 100, scanline 3 starts at word 300.
bool read_rows(j_decompress_ptr info, JpegErrors* errors, std::uint32_t* pixels) {
  if (setjmp(errors->jump)) return false;
  jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info->output_scanline) *
                                                           info->output_width);
    jpeg_read_scanlines(info, &row, 1);
  }
  // Reads on to the end marker, so a missing one can still set ended_early here.
  jpeg_finish_decompress(info);
  return true;
}

// Adobe's CMYK JPEGs store the inks inverted, which is what nearly all are.
void cmyk_to_bgra(std::uint32_t* pixels, std::size_t count, bool inverted) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = bytes + i * 4;
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    // Adding 127 rounds to the nearest: 100 * 150 = 15000 gives 59, where plain division would
    // give 58.
    p[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    p[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    p[3] = 0xff;
  }
}

}  // namespace

dori::Result<Pixels> decode_jpeg(std::span<const std::uint8_t> bytes, const Bound& bound) {
  Decompressor jpeg;
  if (!jpeg.created()) return dori::Error("no memory for the JPEG reader");
  auto fail = [&jpeg] { return dori::Error(std::string("bad JPEG picture: ") + jpeg.errors().message); };
  if (!read_header(jpeg.info(), &jpeg.errors(), bytes.data(), static_cast<unsigned long>(bytes.size()))) return fail();
  if (jpeg.errors().ended_early) return dori::Error("bad JPEG picture: the file ends early");
  auto out = allocate(jpeg.info()->output_width, jpeg.info()->output_height, "JPEG", bound);
  if (!out) return out;
  if (!read_rows(jpeg.info(), &jpeg.errors(), out->argb.data())) return fail();
  // Checked again because read_rows() succeeds on a cut file, its missing part filled in by
  // libjpeg.
  if (jpeg.errors().ended_early) return dori::Error("bad JPEG picture: the file ends early");
  if (jpeg.info()->out_color_space == JCS_CMYK) {
    cmyk_to_bgra(out->argb.data(), out->argb.size(), jpeg.info()->saw_Adobe_marker);
  }
  return out;
}

}  // namespace dori_canvas::codec::detail

namespace dori_canvas::codec {

namespace {

using detail::JpegErrors;

// libjpeg's compressor with the error manager that jumps back here.
class Compressor {
 public:
  Compressor() {
    errors_.ended_early = false;
    errors_.message[0] = '\0';
    info_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = detail::jpeg_error_exit;
    created_ = create(&info_, &errors_);
  }
  ~Compressor() {
    if (created_) jpeg_destroy_compress(&info_);
    // jpeg_mem_dest allocates with malloc when it is given a null buffer and leaves the release to
    // its caller. If nothing was allocated, the pointer is null and free does nothing.
    std::free(buffer_);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  bool created() const { return created_; }
  j_compress_ptr info() { return &info_; }
  JpegErrors& errors() { return errors_; }
  unsigned char** buffer() { return &buffer_; }
  unsigned long* size() { return &size_; }

 private:
  static bool create(j_compress_ptr info, JpegErrors* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_compress(info);
    return true;
  }

  jpeg_compress_struct info_{};
  JpegErrors errors_{};
  unsigned char* buffer_ = nullptr;
  unsigned long size_ = 0;
  bool created_ = false;
};

// For 0xFF336699, shifts of 16, 8 and 0 give 0x33, 0x66 and 0x99.
std::uint8_t sample_of(std::uint32_t p, int shift) { return static_cast<std::uint8_t>((p >> shift) & 0xFF); }

// Every row through `row` (width * components samples); only trivially
// destructible locals between the jump and its target.
bool write_rows(Compressor& jpeg, std::span<const std::uint32_t> argb, int quality, bool gray, JSAMPLE* row) {
  j_compress_ptr info = jpeg.info();
  if (setjmp(jpeg.errors().jump)) return false;
  jpeg_mem_dest(info, jpeg.buffer(), jpeg.size());
  // jpeg_set_defaults derives the file's colour space from these, so they come first. The quality
  // and sampling factors come after it, or the defaults would overwrite them.
  info->input_components = gray ? 1 : 3;
  info->in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  for (int c = 0; c < info->num_components; ++c) {
    info->comp_info[c].h_samp_factor = 1;  // no chroma subsampling
    info->comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(info, TRUE);
  const std::uint32_t width = info->image_width;
  while (info->next_scanline < info->image_height) {
    const std::uint32_t* source = argb.data() + static_cast<std::size_t>(info->next_scanline) * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      if (gray) {
        // Gray output takes the green byte alone and mixes nothing, so the caller has to pass
        // pixels that are already gray.
        row[x] = sample_of(source[x], 8);
      } else {
        row[3 * x] = sample_of(source[x], 16), row[3 * x + 1] = sample_of(source[x], 8), row[3 * x + 2] = sample_of(source[x], 0);
      }
    }
    JSAMPROW rows[] = {row};
    jpeg_write_scanlines(info, rows, 1);
  }
  // Flushes the last data and stores the final buffer and length, so neither may be read before
  // this has succeeded.
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

dori::Result<std::vector<std::uint8_t>> encode_jpeg(std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint32_t> argb, int quality, bool gray) {
  // The size must match exactly; a longer span is refused too.
  if (width == 0 || height == 0 || argb.size() != static_cast<std::size_t>(width) * height) {
    return dori::Error("no picture to write as JPEG");
  }
  Compressor jpeg;
  if (!jpeg.created()) return dori::Error("no memory for the JPEG writer");
  // Set after creation, which clears the struct, and before write_rows(), which takes its row
  // length and count from here.
  jpeg.info()->image_width = width;
  jpeg.info()->image_height = height;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * (gray ? 1 : 3));
  if (!write_rows(jpeg, argb, quality, gray, row.data())) {
    return dori::Error(std::string("cannot write the JPEG picture: ") + jpeg.errors().message);
  }
  // A copy, since the buffer is freed with the compressor on return.
  return std::vector<std::uint8_t>(*jpeg.buffer(), *jpeg.buffer() + *jpeg.size());
}

// Packs the rows tightly for the overload above. A width of 5 with a stride of 32 bytes means 8
// words a row, so row 2 is read from word 16 and written to word 10. Alpha is ignored.
dori::Result<std::vector<std::uint8_t>> encode_jpeg(const gfx::Image& image, int quality) {
  if (!image) return dori::Error("no picture to write as JPEG");
  const auto width = static_cast<std::size_t>(image.width());
  const auto height = static_cast<std::size_t>(image.height());
  const auto stride = static_cast<std::size_t>(image.stride()) / 4;
  std::vector<std::uint32_t> rows(width * height);
  for (std::size_t y = 0; y < height; ++y) std::copy_n(image.pixels() + y * stride, width, rows.data() + y * width);
  return encode_jpeg(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), rows, quality, false);
}

}  // namespace dori_canvas::codec
