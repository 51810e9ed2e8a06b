#pragma once
// Card and pet pictures: the producer that renders them, the card picture
// memory cache, the disk-cache writer and the pet sheet frame size.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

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

// The picture of a pet sheet, shared by the node's completion and its player.
struct SheetState {
  std::optional<dori_ui::image::Image> picture;
  bool playing = false;
};

// A pet's sprite sheet in an image node of `size`: the sheet to show comes
// from a background task, the one to fetch ahead from a thread of its own.
struct PetSheet {
  std::string key;
  std::shared_ptr<SheetState> state;
  dori_ui::node::NodeId view;

  // The view shows the first frame of the sheet (8 columns by 6 rows); with
  // `play` it plays while it is in a window.
  static PetSheet of(dori_ui::ui::Ui& ui, const std::shared_ptr<Producer>& producer, const std::string& pet,
                     const std::optional<std::string>& show, const std::optional<std::string>& ahead, double size,
                     bool play = false);

  // Runs the sheet's frame animation in its view while `playing`, else
  // stops it. Seam: until the animation comes, only the state and the
  // view's "sheet-playing" class follow the flag.
  void play(dori_ui::ui::Ui& ui, bool playing) const;
};

// The frame of a sheet's first cell: a sheet holds 8 columns by 6 rows.
dori_ui::node::Viewport first_sheet_frame(const dori_ui::image::Image& sheet);

// A sprite sheet of the cosmetics files under the cache key: `show` shown,
// `ahead` fetched ahead. UI thread.
PetSheet catalog_sheet(dori_ui::ui::Ui& ui, const std::string& key, const std::optional<std::string>& show,
                       const std::optional<std::string>& ahead, double size, bool play);

// The pet's sheet picture of `size`: its sheet shown, its large sheet
// fetched ahead, from the cosmetics files. UI thread.
PetSheet pet_picture(dori_ui::ui::Ui& ui, const dori_core::data::pets::Pet& pet, double size, bool play);

}  // namespace dori_launcher::screens::store::art
