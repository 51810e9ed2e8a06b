#include "dori/launcher/widgets/head.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/skin3d/skin_sheet.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace {

constexpr std::uint32_t kFaceX = 8;
constexpr std::uint32_t kHatX = 40;
constexpr std::uint32_t kFaceY = 8;
constexpr std::uint32_t kOpaqueHat = 0x80000000u;  // alpha 128
constexpr std::uint32_t kHatShows = 0x0D000000u;   // alpha 13

// The byte length of the UTF-8 sequence a lead byte starts (1 for a stray byte).
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

namespace skin_heads = dori_net::social::skin_heads;
using dori_ui::node::NodeId;

struct Fetch {
  std::shared_ptr<skin_heads::Heads> heads;
  std::string key;
  std::shared_ptr<skin_heads::HeadCell> cell;
};

// The fetches waiting for one of the kMaxSkinFetches threads; a thread
// takes the next one when it finishes and ends when none is left.
struct FetchQueue {
  std::mutex mutex;
  std::deque<Fetch> waiting;
  std::size_t running = 0;
};

FetchQueue& fetch_queue() {
  static FetchQueue queue;
  return queue;
}

void run_fetches(Fetch fetch) {
  FetchQueue& queue = fetch_queue();
  for (;;) {
    std::optional<std::string> png = skin_heads::fetch_skin(*fetch.heads, fetch.key, false);
    skin_heads::complete(*fetch.cell, png ? std::make_shared<const std::string>(std::move(*png)) : nullptr);
    std::lock_guard hold(queue.mutex);
    if (queue.waiting.empty()) {
      --queue.running;
      return;
    }
    fetch = std::move(queue.waiting.front());
    queue.waiting.pop_front();
  }
}

void start_fetch(Fetch fetch) {
  FetchQueue& queue = fetch_queue();
  {
    std::lock_guard hold(queue.mutex);
    if (queue.running >= kMaxSkinFetches) {
      queue.waiting.push_back(std::move(fetch));
      return;
    }
    ++queue.running;
  }
  auto cell = fetch.cell;
  const dori::Status started = dori::thread::spawn_behind("dori-head", [fetch = std::move(fetch)]() mutable {
    run_fetches(std::move(fetch));
  });
  if (!started) {
    {
      std::lock_guard hold(fetch_queue().mutex);
      --fetch_queue().running;
    }
    log_warn("A head fetch could not start", started.error());
    skin_heads::complete(*cell, nullptr);
  }
}

// The face of the skin at the size, for the face's tile; none for an
// unusable skin or one past a skin's bound. Any thread.
std::optional<dori_ui::image::Image> cut_face(const std::string& png, double size) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.data());
  const auto skin = dori_ui::image::decode({bytes, png.size()}, dori_ui::skin3d::model::kSkinBound);
  if (!skin) return std::nullopt;
  const auto width = static_cast<std::uint32_t>(skin->width());
  const auto height = static_cast<std::uint32_t>(skin->height());
  const auto face = face_pixels(skin->to_argb(), width, height, size);
  if (!face) return std::nullopt;
  const auto n = static_cast<std::uint32_t>(std::max(std::round(size), 0.0));
  return dori_ui::image::Image::from_argb(n, n, *face);
}

// The faces cut so far, by skin and size, for the UI thread: a later head of
// the same skin shows its face at once. An unusable skin is remembered as
// none. At most kFaceCacheBytes of pixels, the least recently shown going
// first.
constexpr std::size_t kFaceCacheBytes = std::size_t{2} << 20;
constexpr std::size_t kFaceEntryBytes = 256;

struct Faces {
  struct Entry {
    std::weak_ptr<const std::string> png;  // the entry holds while the skin lives
    std::optional<dori_ui::image::Image> face;
    std::size_t bytes = 0;
    std::list<std::string>::iterator use;
  };
  std::unordered_map<std::string, Entry> entries;
  std::list<std::string> uses;  // the keys, the most recently shown first
  std::size_t bytes = 0;
};

Faces& faces() {
  thread_local Faces cache;
  return cache;
}

std::string face_key(const skin_heads::SkinBytes& png, double size) {
  char key[64];
  const auto n = static_cast<long>(std::max(std::round(size), 0.0));
  std::snprintf(key, sizeof key, "%p@%ld", static_cast<const void*>(png.get()), n);
  return key;
}

// The cut face of the skin at the size, if it was cut before (its optional
// empty for an unusable skin).
const std::optional<dori_ui::image::Image>* known_face(const skin_heads::SkinBytes& png, double size) {
  Faces& cache = faces();
  const auto found = cache.entries.find(face_key(png, size));
  if (found == cache.entries.end()) return nullptr;
  if (found->second.png.lock() != png) {  // another skin at the same address
    cache.bytes -= found->second.bytes;
    cache.uses.erase(found->second.use);
    cache.entries.erase(found);
    return nullptr;
  }
  cache.uses.splice(cache.uses.begin(), cache.uses, found->second.use);
  return &found->second.face;
}

void remember_face(const skin_heads::SkinBytes& png, double size, std::optional<dori_ui::image::Image> face) {
  Faces& cache = faces();
  const std::string key = face_key(png, size);
  if (cache.entries.contains(key)) return;
  // An entry costs its key and record even without a face.
  const std::size_t bytes =
      kFaceEntryBytes +
      (face ? static_cast<std::size_t>(face->width()) * static_cast<std::size_t>(face->height()) * 4 : 0);
  cache.uses.push_front(key);
  cache.entries.emplace(key, Faces::Entry{png, std::move(face), bytes, cache.uses.begin()});
  cache.bytes += bytes;
  while (cache.bytes > kFaceCacheBytes && cache.uses.size() > 1) {
    const auto oldest = cache.entries.find(cache.uses.back());
    cache.bytes -= oldest->second.bytes;
    cache.entries.erase(oldest);
    cache.uses.pop_back();
  }
}

// The workers that cut faces out of skins.
WorkerPool& face_pool() {
  static WorkerPool pool("dori-faces", 2);
  return pool;
}

// A stack pane of exactly the size.
NodeId square(dori_ui::ui::Ui& ui, const std::vector<NodeId>& children, double size) {
  const NodeId pane = ui.stack_pane(children);
  ui.set_min_size(pane, size, size);
  ui.set_pref_size(pane, size, size);
  ui.set_max_size(pane, size, size);
  return pane;
}

// Replaces the letter tile with the face; a gone node or no face leaves it
// as it is.
void put_face(dori_ui::ui::Ui& ui, NodeId node, double size, const std::optional<dori_ui::image::Image>& face) {
  if (!ui.live(node) || !face) return;
  const NodeId view = ui.image_view(face);
  ui.set_smooth(view, false);
  const NodeId holder = square(ui, {view}, size);
  ui.set_style(node, "");
  ui.replace_children(node, {holder});
}

// Shows the skin's face on the tile: at once when it was cut before, else
// once a worker has cut it (no decoding on the UI thread).
void show_face(dori_ui::ui::Ui& ui, NodeId node, double size, const skin_heads::SkinBytes& png) {
  if (!ui.live(node) || !png) return;
  if (const std::optional<dori_ui::image::Image>* known = known_face(png, size)) {
    put_face(ui, node, size, *known);
    return;
  }
  pooled(
      ui, face_pool(), [png, size] { return cut_face(*png, size); },
      [node, size, png](dori_ui::ui::Ui& u, std::optional<dori_ui::image::Image> face) {
        remember_face(png, size, face);
        put_face(u, node, size, face);
      });
}

}  // namespace

NodeId head(dori_ui::ui::Ui& ui, std::string_view player_id, std::string_view name, double size) {
  return head(ui, app::app()->net() ? app::app()->net()->heads : nullptr, player_id, name, size);
}

NodeId head(dori_ui::ui::Ui& ui, const std::shared_ptr<skin_heads::Heads>& heads, std::string_view player_id,
            std::string_view name, double size) {
  const NodeId tile = square(ui, {}, size);
  std::shared_ptr<skin_heads::HeadCell> cell;
  if (!player_id.empty() && heads) {
    std::string key = skin_heads::player_id(player_id);
    cell = heads->find(key);
    const bool fresh = !cell;
    if (fresh) cell = std::make_shared<skin_heads::HeadCell>();
    skin_heads::remember(*heads, key, cell);
    if (fresh) start_fetch(Fetch{heads, std::move(key), cell});
  }
  // A face cut before shows at once, without the letter it would replace.
  if (cell && cell->done()) {
    const skin_heads::SkinBytes png = cell->value();
    const std::optional<dori_ui::image::Image>* known = png ? known_face(png, size) : nullptr;
    if (known && *known) {
      put_face(ui, tile, size, *known);
      return tile;
    }
  }
  const NodeId letter = ui.label(dori_ui::node::kLabel, "Label", {"label"}, head_letter(name));
  ui.set_text_fill(letter, dori_ui::color::Color{1, 1, 1, 1});
  auto font = dori_ui::css::Font::make("Geist", 0.45 * size);
  font.weight = 700;
  ui.set_font(letter, std::move(font));
  char radius[32];
  const auto end = std::to_chars(radius, radius + sizeof radius, size / 5).ptr;
  ui.set_style(tile, "-fx-background-color: rgba(255,255,255,0.12); -fx-background-radius: " +
                         std::string(radius, end) + ";");
  ui.insert_child(tile, dori_ui::ui::Ui::kEnd, letter);
  if (!cell) return tile;

  const bool waiting = cell->add_waiter([wake = ui.waker(), tile, size](const skin_heads::SkinBytes& png) {
    wake.post([tile, size, png](dori_ui::ui::Ui& u) { show_face(u, tile, size, png); });
  });
  if (!waiting) show_face(ui, tile, size, cell->value());
  return tile;
}

std::string head_letter(std::string_view name) {
  if (name.empty()) return "?";
  return dori_core::unicode_case::upper(name.substr(0, sequence_length(static_cast<unsigned char>(name[0]))));
}

std::optional<std::vector<std::uint32_t>> face_pixels(std::span<const std::uint32_t> skin, std::uint32_t width,
                                                      std::uint32_t height, double size) {
  if (width < 64 || height < 16 || skin.size() < static_cast<std::size_t>(width) * height) return std::nullopt;
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return skin[static_cast<std::size_t>(y) * width + x]; };
  bool hat = height > 32;
  for (std::uint32_t y = 0; y < 8 && !hat; ++y) {
    for (std::uint32_t x = 0; x < 8 && !hat; ++x) hat = at(kHatX + x, kFaceY + y) < kOpaqueHat;
  }
  const double rounded = std::round(size);
  const auto n = static_cast<std::uint32_t>(std::max(rounded, 0.0));
  const double s = rounded / 8;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(n) * n);
  for (std::uint32_t y = 0; y < n; ++y) {
    const auto sy = std::min(static_cast<std::uint32_t>(std::floor(y / s)), 7u);
    for (std::uint32_t x = 0; x < n; ++x) {
      const auto sx = std::min(static_cast<std::uint32_t>(std::floor(x / s)), 7u);
      std::uint32_t pixel = at(kFaceX + sx, kFaceY + sy);
      if (hat && at(kHatX + sx, kFaceY + sy) >= kHatShows) pixel = at(kHatX + sx, kFaceY + sy);
      out[static_cast<std::size_t>(y) * n + x] = pixel;
    }
  }
  return out;
}

}  // namespace dori_launcher::widgets
