// JPEG through libjpeg-turbo. Its errors longjmp back into the frames
// below, which hold only trivially destructible locals; the decompressor
// is owned by the caller. A file that ends early is refused, not padded.

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <string>

#include "internal.hpp"

namespace dori_canvas::codec::detail {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;  // first, so libjpeg's pointer is ours
  std::jmp_buf jump;
  bool ended_early;
  char message[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  errors->base.format_message(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && errors->base.msg_code == JWRN_JPEG_EOF) errors->ended_early = true;
}

class Decompressor {
 public:
  Decompressor() {
    errors_.ended_early = false;
    errors_.message[0] = '\0';
    info_.err = jpeg_std_error(&errors_.base);
    errors_.base.error_exit = on_error;
    errors_.base.emit_message = on_message;
    created_ = create(&info_, &errors_);
  }
  ~Decompressor() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  bool created() const { return created_; }
  j_decompress_ptr info() { return &info_; }
  ErrorManager& errors() { return errors_; }

 private:
  static bool create(j_decompress_ptr info, ErrorManager* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    return true;
  }

  jpeg_decompress_struct info_{};
  ErrorManager errors_{};
  bool created_ = false;
};

bool read_header(j_decompress_ptr info, ErrorManager* errors, const std::uint8_t* data, unsigned long size) {
  if (setjmp(errors->jump)) return false;
  info->mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(info, data, size);
  jpeg_read_header(info, TRUE);
  // CMYK files keep CMYK; the rest become BGRA with opaque alpha.
  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(info);
  return true;
}

bool read_rows(j_decompress_ptr info, ErrorManager* errors, std::uint32_t* pixels) {
  if (setjmp(errors->jump)) return false;
  jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info->output_scanline) *
                                                           info->output_width);
    jpeg_read_scanlines(info, &row, 1);
  }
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
  if (jpeg.errors().ended_early) return dori::Error("bad JPEG picture: the file ends early");
  if (jpeg.info()->out_color_space == JCS_CMYK) {
    cmyk_to_bgra(out->argb.data(), out->argb.size(), jpeg.info()->saw_Adobe_marker);
  }
  return out;
}

}  // namespace dori_canvas::codec::detail
