#include "face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <atomic>
#include <utility>

namespace dori_canvas::font::detail {

namespace {

constexpr FT_Int32 kLoadUnscaled = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Collects an outline; quadratic segments become cubic ones.
struct OutlineSink {
  Outline* out;
  double x = 0, y = 0;

  void point(double px, double py) {
    out->coords.push_back(px);
    out->coords.push_back(py);
  }
  static OutlineSink& of(void* user) { return *static_cast<OutlineSink*>(user); }

  static int move(const FT_Vector* to, void* user) {
    auto& s = of(user);
    if (!s.out->ops.empty()) s.out->ops.push_back(Outline::Op::Close);
    s.out->ops.push_back(Outline::Op::Move);
    s.point(s.x = static_cast<double>(to->x), s.y = static_cast<double>(to->y));
    return 0;
  }
  static int line(const FT_Vector* to, void* user) {
    auto& s = of(user);
    s.out->ops.push_back(Outline::Op::Line);
    s.point(s.x = static_cast<double>(to->x), s.y = static_cast<double>(to->y));
    return 0;
  }
  static int conic(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto& s = of(user);
    const double cx = static_cast<double>(control->x), cy = static_cast<double>(control->y);
    const double tx = static_cast<double>(to->x), ty = static_cast<double>(to->y);
    s.out->ops.push_back(Outline::Op::Cubic);
    s.point(s.x + 2.0 / 3.0 * (cx - s.x), s.y + 2.0 / 3.0 * (cy - s.y));
    s.point(tx + 2.0 / 3.0 * (cx - tx), ty + 2.0 / 3.0 * (cy - ty));
    s.point(s.x = tx, s.y = ty);
    return 0;
  }
  static int cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto& s = of(user);
    s.out->ops.push_back(Outline::Op::Cubic);
    s.point(static_cast<double>(c1->x), static_cast<double>(c1->y));
    s.point(static_cast<double>(c2->x), static_cast<double>(c2->y));
    s.point(s.x = static_cast<double>(to->x), s.y = static_cast<double>(to->y));
    return 0;
  }
};

std::uint64_t next_face_id() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Library::Library() {
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

Library::~Library() {
  if (library_) FT_Done_FreeType(library_);
}

void FaceCloser::operator()(FT_Face face) const { FT_Done_Face(face); }

Face::Face(Key, std::shared_ptr<Library> library, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
           OwnedFace face)
    : library_(std::move(library)),
      bytes_(std::move(bytes)),
      face_(std::move(face)),
      family_(face_->family_name ? face_->family_name : ""),
      units_per_em_(face_->units_per_EM),
      advances_(static_cast<std::size_t>(face_->num_glyphs > 0 ? face_->num_glyphs : 0), -1.0f),
      id_(next_face_id()) {
  FT_Select_Charmap(face_.get(), FT_ENCODING_UNICODE);
}

std::shared_ptr<Face> Face::make(std::shared_ptr<Library> library,
                                 std::shared_ptr<const std::vector<std::uint8_t>> bytes, FT_Face raw) {
  OwnedFace owned(raw);
  if (!FT_IS_SCALABLE(raw) || raw->units_per_EM == 0) return nullptr;
  return std::make_shared<Face>(Key{}, std::move(library), std::move(bytes), std::move(owned));
}

std::shared_ptr<Face> Face::open_file(std::shared_ptr<Library> library, const std::string& path, int index) {
  if (!library || !library->get()) return nullptr;
  FT_Face raw = nullptr;
  if (FT_New_Face(library->get(), path.c_str(), index, &raw) != 0) return nullptr;
  return make(std::move(library), nullptr, raw);
}

std::shared_ptr<Face> Face::open_bytes(std::shared_ptr<Library> library, std::span<const std::uint8_t> data,
                                       std::shared_ptr<const std::vector<std::uint8_t>> owner) {
  if (!library || !library->get() || data.empty()) return nullptr;
  FT_Face raw = nullptr;
  if (FT_New_Memory_Face(library->get(), data.data(), static_cast<FT_Long>(data.size()), 0, &raw) != 0) {
    return nullptr;
  }
  return make(std::move(library), std::move(owner), raw);
}

std::shared_ptr<Face> Face::open_memory(std::shared_ptr<Library> library,
                                        std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  if (!bytes) return nullptr;
  const std::span<const std::uint8_t> data(*bytes);
  return open_bytes(std::move(library), data, std::move(bytes));
}

std::shared_ptr<Face> Face::open_static(std::shared_ptr<Library> library, std::span<const std::uint8_t> bytes) {
  return open_bytes(std::move(library), bytes, nullptr);
}

std::vector<std::uint8_t> Face::table(std::uint32_t tag) const {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face_.get(), tag, 0, nullptr, &length) != 0 || length == 0) return {};
  std::vector<std::uint8_t> out(length);
  if (FT_Load_Sfnt_Table(face_.get(), tag, 0, out.data(), &length) != 0) return {};
  return out;
}

std::uint16_t Face::glyph(char32_t character) {
  auto [it, fresh] = glyphs_.try_emplace(character, 0);
  if (fresh) {
    const FT_UInt id = FT_Get_Char_Index(face_.get(), character);
    it->second = id <= 0xffff ? static_cast<std::uint16_t>(id) : 0;
  }
  return it->second;
}

double Face::advance_units(std::uint16_t glyph) {
  if (glyph >= advances_.size()) return 0.0;
  float& cached = advances_[glyph];
  if (cached < 0.0f) {
    FT_Fixed advance = 0;
    cached = FT_Get_Advance(face_.get(), glyph, kLoadUnscaled, &advance) == 0 ? static_cast<float>(advance) : 0.0f;
  }
  return cached;
}

const Outline& Face::outline(std::uint16_t glyph) {
  auto [it, fresh] = outlines_.try_emplace(glyph);
  if (fresh && FT_Load_Glyph(face_.get(), glyph, kLoadUnscaled) == 0 && face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    static const FT_Outline_Funcs kFuncs = {&OutlineSink::move, &OutlineSink::line, &OutlineSink::conic,
                                            &OutlineSink::cubic, 0, 0};
    OutlineSink sink{&it->second};
    if (FT_Outline_Decompose(&face_->glyph->outline, &kFuncs, &sink) != 0) {
      it->second = Outline{};
    } else if (!it->second.ops.empty()) {
      it->second.ops.push_back(Outline::Op::Close);
    }
  }
  return it->second;
}

Metrics Face::metrics(double size) const {
  const double k = size / units_per_em_;
  Metrics m;
  m.ascent = face_->ascender * k;
  m.descent = -face_->descender * k;
  m.leading = (face_->height - face_->ascender + face_->descender) * k;
  m.underline_thickness = face_->underline_thickness * k;
  m.underline_offset = -(face_->underline_position + face_->underline_thickness / 2.0) * k;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_.get(), FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xffff && os2->yStrikeoutSize > 0) {
    m.strikeout_thickness = os2->yStrikeoutSize * k;
    m.strikeout_offset = -os2->yStrikeoutPosition * k;
  } else {
    m.strikeout_thickness = m.underline_thickness;
    m.strikeout_offset = -m.ascent * 0.3;
  }
  return m;
}

}  // namespace dori_canvas::font::detail
