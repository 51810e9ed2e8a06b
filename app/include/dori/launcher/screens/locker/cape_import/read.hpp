#pragma once
// The picked file of a new cloak: read (at most 64 MiB), decoded (a GIF with
// all its frames) and classified by its first frame: a cloak texture in one
// of the known layouts, or a picture to paint onto a cloak. Pure work for a
// background task; nothing here touches the UI.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "dori/canvas/codec/codec.hpp"
#include "dori/launcher/screens/locker/cape_art/paint.hpp"
#include "dori/launcher/screens/locker/cape_art/picture.hpp"
#include "dori/launcher/screens/locker/cape_art/texture_job.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::locker::cape_import {

using cape_art::ImportSource;
using cape_art::Kind;
using cape_art::Picture;

// The path's last component as text (bad sequences replaced); empty for none.
std::string file_name(const std::filesystem::path& path);
// Whether the name says GIF: it ends in ".gif" in any letter case.
bool is_gif_name(std::string_view name);
// The name without its last extension; a name whose only dot comes first
// stays whole.
std::string initial_name(std::string_view name);

// Whether the picture looks like pixel art: always for one of 128 x 128 or
// less; else fewer than 49 colours on a grid of about 4096 of its opaque
// enough pixels.
bool pixel_art_guess(const Picture& first);

struct Classified {
  Kind kind = Kind::Picture;
  std::string title;
  std::string message;
  bool pixel_art = false;
};
// What the first frame is, with its title and sentence.
Classified classify(const Picture& first);

// The six quality choices of the dialog, by index; a choice's scale is
// 2 to the power of its index.
inline constexpr const char* kQualities[6] = {"Classic 64 x 32", "HD 128 x 64",      "HD 256 x 128",
                                              "HD 512 x 256",    "Ultra 1024 x 512", "2K 2048 x 1024"};
// The index of a scale's choice: log2 of it (1 is 0, 32 is 5).
std::size_t quality_index(std::uint64_t scale);
// The painting settings a picture starts with: scale 4 for pixel art at
// most 64 wide, else 16; Fit when the picture is framed by one colour or by
// transparency, else Fill; elytra on, inside off.
cape_art::PaintSettings initial_settings(const Picture& first, bool pixel_art);

// The file read, decoded and classified; the error is the sentence the
// error dialog shows ("\"{name}\" isn't a PNG, GIF or JPG we can open.").
inline constexpr std::uint32_t kGifMaxWidth = 1024;
// A GIF picked is decoded only up to four times the widest animated cloak
// texture on a side, with all its frames; a larger screen is refused by its
// header.
inline constexpr dori_canvas::codec::Bound kPickedGifBound{
    4 * cape_art::kAnimatedMaxWidth, 4 * cape_art::kAnimatedMaxWidth, std::numeric_limits<std::uint32_t>::max()};
// A still picture picked is decoded only up to four times the largest cloak
// texture on a side; a larger one is refused by its header.
inline constexpr dori_canvas::codec::Bound kPickedBound{8192, 8192, 1};
dori::Result<ImportSource> read_source(const std::filesystem::path& path);

}  // namespace dori_launcher::screens::locker::cape_import
