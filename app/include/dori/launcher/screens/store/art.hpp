#pragma once
// Card and pet pictures: the producer that renders them, the card picture
// memory cache, the disk-cache writer and the pet sheet frame size.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_ui::node {
struct Viewport;
}
namespace dori_core::data::pets {
struct Pet;
}

namespace dori_launcher::screens::store::art {

// What draws cards and fetches pet sheets; the cosmetics screens give the
// real one. Runs on the picture or a background thread.
class Producer {
 public:
  virtual ~Producer() = default;
  // The card of `key` rendered at width x height; none when it cannot be.
  virtual std::optional<dori_ui::image::Image> render_card(const std::string& key, int width, int height) = 0;
  // The pet sheet `sheet` for frames of `frame` pixels; none when missing.
  virtual std::optional<dori_ui::image::Image> pet_sheet(const std::string& sheet, int frame) = 0;
  // Brings the sheet's file in ahead of use (fetching it when missing).
  virtual void fetch_ahead(const std::string& sheet) = 0;
  // The pet's still picture `preview` fitted to `size` square; none when
  // missing.
  virtual std::optional<dori_ui::image::Image> pet_preview(const std::string& preview, double size) = 0;
};

// Rendered card pictures by key ("{item}@{w}x{h}"). Full at 120: a new key
// then empties it first; a key already there is only replaced. UI thread.
class CardCache {
 public:
  static constexpr std::size_t kLimit = 120;
  void insert(const std::string& key, dori_ui::image::Image picture);
  const dori_ui::image::Image* find(const std::string& key) const;
  std::size_t size() const { return pictures_.size(); }
  bool contains(const std::string& key) const { return pictures_.contains(key); }
  void clear() { pictures_.clear(); }
  // Drops every key that begins with the prefix.
  void forget_prefixed(const std::string& prefix);

 private:
  std::map<std::string, dori_ui::image::Image> pictures_;
};

// Writes the picture as PNG at `target`, making its folders, through a
// temporary file of a name no other write shares, moved onto it; the folder
// then keeps its `keep` newest files. False on any failure.
inline constexpr std::size_t kKeptCardFiles = 2000;
bool write_card_png(const dori_ui::image::Image& picture, const std::filesystem::path& target,
                    std::size_t keep = kKeptCardFiles);

// The pet sheet's frame size for a picture shown `size` wide.
int pet_frame_size(double size);

// The sheet's cache key "{pet}@{frame}".
std::string pet_key(const std::string& pet, int frame);

// What a sheet picture shares with its handlers and loads: whether it
// plays, the still picture shown while it does not, the large sheet that
// replaces its own in a big picture, and its view's frame animation (a
// frame timer of the Ui, kept while stopped).
struct SheetState {
  std::optional<dori_ui::image::Image> picture;
  bool playing = false;
  std::optional<std::string> override_sheet;
  std::optional<std::size_t> timer;
  std::weak_ptr<const void> timer_tag;  // the timer's handler, telling it from a later one in its slot
};

// A pet's sprite sheet (8 columns by 6 rows of frames, read row by row) in
// an image view shown `size` square: the still picture until it plays; then
// the sheet fitted to frames of `frame` pixels, one frame at a time, 16 a
// second, the frame taken from the wall clock so that every pet shows the
// same one at the same moment. UI thread.
struct PetSheet {
  std::string key;
  std::shared_ptr<SheetState> state;
  dori_ui::node::NodeId view;
  int frame = 0;
  std::optional<std::string> sheet;  // the sheet file
  std::shared_ptr<Producer> producer;

  // The view shows nothing until the still picture (`preview`) comes; the
  // sheet file is brought in ahead. With `play` it plays while it is in a
  // window and stops when it leaves one. Given a `kind`, a missing still
  // (no preview, or one that cannot be had) is the kind's picture
  // (kind_picture).
  static PetSheet of(dori_ui::ui::Ui& ui, const std::shared_ptr<Producer>& producer, const std::string& pet,
                     const std::optional<std::string>& preview, const std::optional<std::string>& sheet, double size,
                     bool play = false, std::string_view kind = {});

  // Plays the sheet (from the cache at once, else once it is loaded) or
  // stops it and shows the still picture; nothing when it already does.
  void play(dori_ui::ui::Ui& ui, bool playing) const;
  // Shows the loaded sheet at the frame of now and puts its frame animation
  // in place of an earlier one.
  void start(dori_ui::ui::Ui& ui, const dori_ui::image::Image& loaded) const;
};

// The sheet with its large sheet: a picture of frames above 176 pixels
// loads `large` in place of its own sheet (none: no large one) and brings it
// in ahead; a smaller one leaves it.
PetSheet pet_sheet_async(PetSheet sheet, const std::optional<std::string>& large);

// The frame of a sheet at `wall_ms` milliseconds since 1970: frame
// floor(t x 16 / 1000) mod 48, in column f mod 8 and row f div 8.
dori_ui::node::Viewport sheet_frame(const dori_ui::image::Image& sheet, std::int64_t wall_ms);
// A frame animation moves on once this much has passed since its last move.
inline constexpr std::uint64_t kSheetStepNs = 62'500'000;

// The loaded sheets of this UI thread, least recently used first; at most
// `kCachedSheets`.
inline constexpr std::size_t kCachedSheets = 4;
std::vector<std::string> cached_sheet_keys();
void forget_cached_sheets();

// A sprite sheet of the cosmetics files under the cache key: `preview` as
// the still picture (the picture of the item's `kind` without one), `sheet`
// to play. UI thread.
PetSheet catalog_sheet(dori_ui::ui::Ui& ui, const std::string& key, const std::optional<std::string>& preview,
                       const std::optional<std::string>& sheet, double size, bool play, std::string_view kind);

// The pet's sheet picture of `size` from the cosmetics files: its preview
// as the still picture, its sheet to play. UI thread.
PetSheet pet_picture(dori_ui::ui::Ui& ui, const dori_core::data::pets::Pet& pet, double size, bool play);

}  // namespace dori_launcher::screens::store::art
