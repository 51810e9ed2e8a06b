#pragma once
// One FreeType face with its per-glyph caches; lives on one thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "dori/canvas/font/font.hpp"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace dori_canvas::font::detail {

// Owns one FT_Library; faces keep it alive until the last of them is gone.
class Library {
 public:
  Library();
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

// A glyph outline in font units, y up: move (1 point), line (1), cubic (3).
struct Outline {
  enum class Op : std::uint8_t { Move, Line, Cubic, Close };
  std::vector<Op> ops;
  std::vector<double> coords;  // x, y pairs in op order
};

struct FaceCloser {
  void operator()(FT_Face face) const;
};
using OwnedFace = std::unique_ptr<struct FT_FaceRec_, FaceCloser>;

class Face {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Scalable faces only; null for anything else.
  static std::shared_ptr<Face> open_file(std::shared_ptr<Library> library, const std::string& path, int index);
  static std::shared_ptr<Face> open_memory(std::shared_ptr<Library> library,
                                           std::shared_ptr<const std::vector<std::uint8_t>> bytes);
  // Bytes that outlive every face.
  static std::shared_ptr<Face> open_static(std::shared_ptr<Library> library, std::span<const std::uint8_t> bytes);
  Face(Key, std::shared_ptr<Library> library, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
       OwnedFace face);
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  const std::string& family() const { return family_; }
  // Unique among the faces of the process, never reused.
  std::uint64_t id() const { return id_; }
  std::uint16_t glyph(char32_t character);
  // In font units.
  double advance_units(std::uint16_t glyph);
  const Outline& outline(std::uint16_t glyph);
  double units_per_em() const { return units_per_em_; }
  Metrics metrics(double size) const;
  std::vector<std::uint8_t> table(std::uint32_t tag) const;

 private:
  static std::shared_ptr<Face> open_bytes(std::shared_ptr<Library> library, std::span<const std::uint8_t> data,
                                          std::shared_ptr<const std::vector<std::uint8_t>> owner);
  static std::shared_ptr<Face> make(std::shared_ptr<Library> library,
                                    std::shared_ptr<const std::vector<std::uint8_t>> bytes, FT_Face raw);

  std::shared_ptr<Library> library_;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;  // a memory face reads these
  OwnedFace face_;  // after the library and bytes it needs
  std::string family_;
  double units_per_em_;
  std::unordered_map<char32_t, std::uint16_t> glyphs_;
  std::vector<float> advances_;  // negative: not read yet
  std::unordered_map<std::uint16_t, Outline> outlines_;
  std::uint64_t id_;  // after the fields measuring reads
};

}  // namespace dori_canvas::font::detail
