// The cloaks section's background work: the player's uploads kept in step
// with their own cloaks, and the Community pictures, a few loads at a time,
// shrunk to their cells and kept decoded by hash up to a budget of bytes.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/launcher/screens/locker/cloaks.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/lru_bytes.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::image::Image;
using dori_ui::ui::Ui;
namespace data = dori_core::data;
namespace uploads = dori_core::data::cloak_uploads;

// The pictures kept and the loads: one per hash, the holders waiting for
// it, and the hashes not started yet.
struct Pictures {
  dori::LruBytes<std::string, Image> kept{kKeptPictureBytes};
  std::map<std::string, std::vector<NodeId>> waiting;
  std::deque<std::string> queued;
  std::size_t running = 0;
};

Pictures& community_pictures() {
  thread_local Pictures instance;
  return instance;
}

// The height a cell shows its picture at.
constexpr std::uint32_t kCellHeight = 96;

// The picture as a cell shows it, unsmoothed: shrunk by a whole factor, each
// pixel the nearest one, to at most twice the cell's height (a window
// scaled by 2 still gets every pixel it shows). What the page and the kept
// pictures hold is then a cell's worth, not a whole texture's.
std::optional<Image> for_cell(std::optional<Image> picture) {
  if (!picture || picture->height() <= 2 * kCellHeight) return picture;
  const auto width = static_cast<std::uint32_t>(picture->width());
  const auto height = static_cast<std::uint32_t>(picture->height());
  const std::uint32_t factor = (height + 2 * kCellHeight - 1) / (2 * kCellHeight);
  const std::uint32_t w = (width + factor - 1) / factor, h = (height + factor - 1) / factor;
  const std::vector<std::uint32_t> source = picture->to_argb();
  std::vector<std::uint32_t> shrunk(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) shrunk[std::size_t{y} * w + x] = source[std::size_t{y} * factor * width + x * factor];
  }
  return Image::from_argb(w, h, shrunk);
}

void show_picture(Ui& ui, NodeId holder, const Image& picture) {
  if (!ui.live(holder)) return;
  const NodeId view = ui.image_view(picture);
  ui.set_fit_height(view, kCellHeight);
  ui.set_preserve_ratio(view, true);
  ui.set_smooth(view, false);
  ui.replace_children(holder, {view});
}

bool anyone_waits(Ui& ui, const std::vector<NodeId>& holders) {
  for (const NodeId holder : holders) {
    if (ui.live(holder)) return true;
  }
  return false;
}

void pump(Ui& ui);

void picture_arrived(Ui& ui, const std::string& hash, std::optional<Image> picture) {
  Pictures& p = community_pictures();
  --p.running;
  std::vector<NodeId> holders = std::move(p.waiting[hash]);
  p.waiting.erase(hash);
  if (picture) {
    for (const NodeId holder : holders) show_picture(ui, holder, *picture);
    const std::uint64_t bytes = picture->bytes();
    p.kept.insert(hash, std::move(*picture), bytes);
  }
  pump(ui);
}

// Starts waiting loads while fewer than the limit run; a load whose cards
// are all gone (the page was built again without them) is dropped.
void pump(Ui& ui) {
  Pictures& p = community_pictures();
  while (p.running < kPictureLoads && !p.queued.empty()) {
    std::string hash = std::move(p.queued.front());
    p.queued.pop_front();
    if (!anyone_waits(ui, p.waiting[hash])) {
      p.waiting.erase(hash);
      continue;
    }
    ++p.running;
    widgets::background(
        ui,
        [dir = app::app()->env().data_dir, hash]() -> std::optional<Image> {
          const dori::Result<std::string> bytes = uploads::thumbnail(dir, hash);
          if (!bytes) return std::nullopt;
          return for_cell(dori_ui::image::decode(
              {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, uploads::kStillBound));
        },
        [hash](Ui& u, std::optional<Image> picture) { picture_arrived(u, hash, std::move(picture)); });
  }
}

}  // namespace

std::optional<std::vector<Upload>> ensure_uploads(const dori_core::Env& env) {
  dori::Result<std::vector<Upload>> mine = uploads::list_mine(env.data_dir);
  if (!mine) return std::nullopt;
  bool changed = false;
  for (const LibraryCape& cape : data::cape_library::wearable(env)) {
    if (data::cape_library::source_item_id(cape)) continue;
    const std::optional<std::string> hash = uploads::library_hash(cape);
    if (!hash) continue;
    const std::optional<Upload> upload = uploads::find_upload(cape, *mine);
    if (!upload) {
      if (uploads::note_once(*hash) && uploads::upload_library_cape(env.data_dir, cape)) changed = true;
    } else if (upload->name != cape.name) {
      if (uploads::note_once(upload->hash + ":" + cape.name) && uploads::rename(env.data_dir, upload->hash, cape.name)) {
        changed = true;
      }
    }
  }
  if (!changed) return std::move(*mine);
  dori::Result<std::vector<Upload>> again = uploads::list_mine(env.data_dir);
  if (!again) return std::nullopt;
  return std::move(*again);
}

UploadsFound find_uploads(const dori_core::Env& env) {
  UploadsFound found;
  found.list = ensure_uploads(env);
  for (const LibraryCape& cape : data::cape_library::wearable(env)) {
    if (!data::cape_library::source_item_id(cape)) found.hashes[cape.path.native()] = uploads::library_hash(cape);
  }
  return found;
}

void load_uploads(Ui& ui, NodeId page) {
  {
    auto s = state();
    if (s->uploads_loading) return;
    s->uploads_loading = true;
  }
  widgets::background(
      ui, [env = app::app()->env()] { return find_uploads(env); },
      [page](Ui& u, UploadsFound found) {
        {
          auto s = state();
          s->uploads_loading = false;
          s->uploads = found.list ? std::move(*found.list) : std::vector<Upload>{};
          s->cloak_hashes = std::move(found.hashes);
        }
        rebuild(u, page);
      });
}

std::optional<Upload> known_upload(const LibraryCape& cape, const std::vector<Upload>& list,
                                   const std::map<std::string, std::optional<std::string>>& hashes) {
  const auto hash = hashes.find(cape.path.native());
  if (hash == hashes.end() || !hash->second) return std::nullopt;
  return uploads::upload_with_hash(*hash->second, list);
}

void community_cell(Ui& ui, const std::string& hash, NodeId holder) {
  Pictures& p = community_pictures();
  if (const Image* kept = p.kept.find(hash)) {
    show_picture(ui, holder, *kept);
    return;
  }
  const auto waiting = p.waiting.find(hash);
  if (waiting != p.waiting.end()) {
    std::erase_if(waiting->second, [&](NodeId h) { return !ui.live(h); });
    waiting->second.push_back(holder);
    return;
  }
  p.waiting[hash].push_back(holder);
  p.queued.push_back(hash);
  pump(ui);
}

PictureLoads picture_loads() {
  const Pictures& p = community_pictures();
  return PictureLoads{p.running, p.queued.size(), p.kept.size(), p.kept.bytes()};
}

void forget_community_pictures() { community_pictures().kept.clear(); }

}  // namespace dori_launcher::screens::locker::view
