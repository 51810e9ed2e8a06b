/*
 * Supplies the pictures, frame lists and skins that cosmetic cards and 3D viewers show, moving
 * slow file, decode and network work to workers. A card picture is sought in the memory cache,
 * then in its thumbnail file, then rendered from a texture or an animation's first frame. Frame
 * lists and skins have caches too, and callers that ask while a load is running join it instead of
 * starting another. The last part reads the equipped wear and builds the dressed player from it.
 * The caches are thread-local, so worker lambdas return values and the completion callbacks, which
 * receive the Ui, store them.
 */
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/java_hash.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/debug_text.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/wardrobe.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/net/auth/skin.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/thread.hpp"
#include "dori/ui/aura_fx/attach.hpp"
#include "dori/ui/aura_fx/settings.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/canvas_handle.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/atlas.hpp"
#include "dori/ui/wings3d/model.hpp"

namespace dori_launcher::screens::cosmetic_ui {
namespace {

constexpr int kMaxCapeScale = 16;
constexpr double kDressedScale = 22;
constexpr double kCardCorner = 10;
// A card's thumbnail file is the launcher's own rendering of the card.
constexpr std::uintmax_t kLargestThumb = 8u << 20;

using dori_ui::image::Image;
using dori_ui::ui::Ui;

// An empty runner means the default, widgets::art_task. Being thread-local, a runner set on one
// thread has no effect on work started from another.
ArtRunner& art_runner() {
  thread_local ArtRunner runner;
  return runner;
}

void run_art(Ui& ui, widgets::ArtWork work, widgets::ArtDone done) {
  if (const ArtRunner& runner = art_runner()) {
    runner(ui, std::move(work), std::move(done));
  } else {
    widgets::art_task(ui, std::move(work), std::move(done));
  }
}

// The integer part, saturating; not-a-number gives 0.
std::int64_t whole(double value) {
  if (std::isnan(value)) return 0;
  // The literal is 2^63, one more than the largest int64. That maximum has no exact double, and
  // casting an out-of-range double is undefined, so both ends are caught before the cast.
  if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// The picture as the holder's only child; an animated card then turns
// through its frames once it is shown.
void show_card_picture(Ui& ui, const CardRequest& request, const Image& picture) {
  const NodeId view = ui.image_view(picture);
  ui.set_fit_height(view, request.inner);
  ui.set_preserve_ratio(view, true);
  ui.replace_children(request.holder, {view});
  if (!request.animated || !request.frames) return;
  animate_when_shown(ui, std::make_shared<AnimatedCard>(AnimatedCard{
                             request.key, request.width, request.height, request.frames, picture, view, request.target}));
}

void remember_card_picture(Ui& ui, const CardRequest& request, const Image& picture) {
  // The picture is cached even when the holder is gone, so a card scrolled away or rebuilt during
  // the render finds it at the next request.
  cache().cards.insert(memory_key(request.key, request.width, request.height), picture);
  if (ui.live(request.holder)) show_card_picture(ui, request, picture);
}

// What a card shows of a cloak it has no picture of: the picture of
// cloaks, read on the picture thread, at the card's picture height.
void show_cloak_kind(Ui& ui, const CardRequest& request) {
  if (!ui.live(request.holder)) return;
  // An inner height that is not a number, zero or negative gives no usable height, so the card's
  // full height stands in.
  const double height = std::isnan(request.inner) || request.inner <= 0 ? request.height : request.inner;
  run_art(ui, [width = request.width, height] { return store::art::kind_picture("cape", width, height); },
          [holder = request.holder, width = request.width, height](Ui& u, std::optional<Image> picture) {
            // The holder is checked again because it may have been destroyed while the worker ran.
            if (!u.live(holder)) return;
            const NodeId view = store::art::picture_node(u, std::move(picture), width, height);
            u.set_preserve_ratio(view, true);
            u.replace_children(holder, {view});
          });
}

// A render's end: a picture is cached and shown, then written to the
// card's thumbnail file by a picture job of its own; none shows the picture
// of cloaks and caches nothing.
widgets::ArtDone rendered(std::shared_ptr<const CardRequest> request, std::filesystem::path thumb) {
  return [request = std::move(request), thumb = std::move(thumb)](Ui& ui, std::optional<Image> picture) {
    if (!picture) {
      show_cloak_kind(ui, *request);
      return;
    }
    // This must come before the job below, which moves the picture out.
    remember_card_picture(ui, *request, *picture);
    run_art(
        ui,
        [picture = std::move(*picture), thumb]() -> std::optional<Image> {
          (void)store::art::write_card_png(picture, thumb);
          return std::nullopt;
        },
        [](Ui&, std::optional<Image>) {});
  };
}

}  // namespace

// The frame's pixels are handed on as they are; still_texture lays them out as red, green, blue,
// alpha, one byte apiece.
std::optional<Image> render_frame(const Frame& frame, double width, double height) {
  return dori_ui::scene3d::render_cape_picture(
      dori_ui::skin3d::RgbaFrame{frame.image.width, frame.image.height, frame.image.pixels}, width, height);
}

// One instance per thread and no lock. A worker calling this would get its own empty cache, not
// the one the UI callbacks fill.
CosmeticUiCache& cache() {
  thread_local CosmeticUiCache instance;
  return instance;
}

std::string optional_id(const std::optional<std::string>& id) { return id ? "Some(" + dori::debug_quoted(*id) + ")" : "None"; }

// There is a single slot, not one per account: a skin stored for another account counts as a miss,
// and storing one replaces whatever was there.
std::optional<figure::Skin> cached_skin(const std::string& account_id) {
  const std::optional<CachedSkin>& cached = cache().cached_skin;
  if (!cached || cached->account_id != account_id) return std::nullopt;
  return cached->skin;
}

void set_cached_skin(const std::string& account_id, const figure::Skin& skin) {
  cache().cached_skin = CachedSkin{account_id, skin};
}

void forget_cached_skin() { cache().cached_skin.reset(); }

void clear_card_cache() { cache().cards.clear(); }

// The weight a list has in the frame caches. A 64 by 32 frame at four bytes a pixel counts 8192,
// so ten of them count 81920.
std::uint64_t list_bytes(const std::vector<Frame>& frames) {
  std::uint64_t bytes = 0;
  for (const Frame& frame : frames) bytes += frame.image.pixels.size();
  return bytes;
}

// Drops what the caches hold under a key, at both frame scales and at every picture size.
// Thumbnail files stay on disk; a changed variant is what leads past them.
void forget_card(const std::string& key) {
  CosmeticUiCache& c = cache();
  c.frame_lists.cards.erase(key);
  c.frame_lists.viewers.erase(key);
  // The "@" ends the key, so forgetting "lib:1" matches "lib:1@120x80" but leaves "lib:10@120x80"
  // alone.
  const std::string sizes = key + "@";
  c.cards.forget_prefixed(sizes);
  (void)c.frame_cards.erase_if([&](const FrameCardKey& frame) { return frame.first.starts_with(sizes); });
}

// Fractions are cut off, so sizes that differ by less than a pixel can share a picture: "lib:a" at
// 120.9 by 80.2 gives "lib:a@120x80". forget_card relies on the "@" directly after the key.
std::string memory_key(const std::string& key, double width, double height) {
  return key + "@" + std::to_string(whole(width)) + "x" + std::to_string(whole(height));
}

// The variant enters the file name but not the memory key. A new variant under the same key is
// therefore still answered from memory until forget_card or clear_card_cache has run.
std::string disk_key(const std::string& memory, const std::string& variant) { return memory + "~" + variant; }

// Turns a disk key into a plain ASCII file name. "lib:a@120x80~v" becomes the hash in hex, a dash,
// then "lib_a_120x80_v.png". The hash is taken from the unaltered key, which tells apart keys such
// as "lib:a" and "lib_a" that look alike once cleaned.
std::string card_thumb_name(const std::string& disk) {
  const auto hash = static_cast<std::uint32_t>(dori_core::java_hash::string_hash(disk + "#1"));
  // Room for eight hex digits, the dash and the terminating zero.
  char hex[12];
  std::snprintf(hex, sizeof hex, "%x-", static_cast<unsigned>(hash));
  std::string name = hex;
  for (const char c : disk) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;  // the rest of a character already made "_"
    // The range test comes first so that the locale-dependent isalnum decides for ASCII bytes
    // only.
    const bool kept = byte < 0x80 && (std::isalnum(byte) || c == '_' || c == '.' || c == '-');
    name += kept ? c : '_';
  }
  return name + ".png";
}

std::filesystem::path card_thumb_path(const std::string& disk) {
  return app::app()->env().data_dir / "cache" / "card-thumbs" / card_thumb_name(disk);
}

// A text that changes when the file's size or modification time does: 2048 bytes changed at 5 s
// and 7500000 ns gives "2048-5007". A path that cannot be read, or a time before 1970, gives "0".
std::string file_stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0) return "0";
  // Unsigned: a time far past any real one wraps instead of overflowing.
  const std::uint64_t ms = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 1000000u;
  return std::to_string(info.st_size) + "-" + std::to_string(ms);
}

void set_art_runner(ArtRunner runner) { art_runner() = std::move(runner); }

// Fills the holder at once on a memory hit. Otherwise a skeleton goes in first, and the thumbnail
// or a fresh render replaces it later.
void card_picture(Ui& ui, CardRequest request) {
  const std::string memory = memory_key(request.key, request.width, request.height);
  if (const Image* hit = cache().cards.find(memory)) {
    show_card_picture(ui, request, *hit);
    return;
  }
  // The skeleton is no wider than the inner size: a card 160 wide with an inner of 100 gets one
  // 100 wide.
  const double width = std::isnan(request.inner) ? request.width : std::min(request.width, request.inner);
  ui.replace_children(request.holder, {skeleton::under(ui, width, request.inner, kCardCorner)});
  // Worked out before the request is moved into shared ownership below, since it reads the
  // variant.
  std::filesystem::path thumb = card_thumb_path(disk_key(memory, request.variant));
  // The file is looked at on the picture thread: a missing, unreadable or
  // undecodable one (or a folder of that name) means a render.
  auto shared = std::make_shared<const CardRequest>(std::move(request));
  run_art(
      ui, [thumb] { return dori_ui::image::read_file(thumb, kLargestThumb, dori_ui::image::kOwnPicture); },
      [shared, thumb](Ui& u, std::optional<Image> picture) {
        if (picture) {
          // A picture read from disk goes into memory as well, and is not written back to the file
          // it came from.
          remember_card_picture(u, *shared, *picture);
        } else {
          render_card(u, *shared, thumb);
        }
      });
}

// Picks the source in order: a texture job if the request has one, else the first frame from its
// frame loader, else the picture of cloaks. The first two end in rendered(), which caches the
// result and writes the thumbnail.
void render_card(Ui& ui, CardRequest request, std::filesystem::path thumb) {
  auto shared = std::make_shared<const CardRequest>(std::move(request));
  const double width = shared->width;
  const double height = shared->height;
  if (shared->texture) {
    run_art(
        ui,
        [job = shared->texture, width, height]() -> std::optional<Image> {
          // The texture job runs on the picture thread, so it may read and decode but must not
          // touch the Ui or the thread-local caches.
          const std::optional<Frame> frame = job();
          if (!frame) return std::nullopt;
          return render_frame(*frame, width, height);
        },
        rendered(shared, std::move(thumb)));
    return;
  }
  if (!shared->frames) {
    show_cloak_kind(ui, *shared);
    return;
  }
  (*shared->frames)(ui, [shared, thumb = std::move(thumb), width, height](Ui& u, FrameList frames) {
    // With the holder gone the render is skipped altogether; the frame list itself has already
    // been cached by the load functions if it came from them.
    if (!u.live(shared->holder)) return;
    if (!frames || frames->empty()) {
      show_cloak_kind(u, *shared);
      return;
    }
    // The list is captured as a shared pointer, which keeps the front frame alive until the worker
    // has drawn it.
    run_art(u, [frames, width, height] { return render_frame(frames->front(), width, height); },
            rendered(shared, thumb));
  });
}

namespace {

constexpr std::size_t kLargestTexture = 4u << 20;

// A decoding error becomes an empty list, which the callers in this namespace treat as "no
// frames".
std::vector<Frame> decoded(std::string_view gif, std::uint32_t scale) {
  dori::Result<std::vector<Frame>> frames = dori_core::data::gif_frames::decode(gif, scale);
  return frames ? std::move(*frames) : std::vector<Frame>{};
}

// The whole texture as one frame of 100 ms, no wider than 64 units of
// `scale` pixels (as an animation's frames are shrunk). A texture past the
// largest a bundle takes is refused by its header.
std::vector<Frame> still_texture(std::string_view png, std::uint32_t scale) {
  if (png.size() > kLargestTexture) return {};
  const std::optional<Image> picture = dori_ui::image::decode(
      {reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}, dori_core::data::cape_library::kTextureBound);
  if (!picture || picture->width() < 1 || picture->height() < 1) return {};
  Frame frame;
  frame.image.width = static_cast<std::uint32_t>(picture->width());
  frame.image.height = static_cast<std::uint32_t>(picture->height());
  // Unpacks each ARGB word into the red, green, blue, alpha byte order of a frame: 0x80FF0000
  // becomes FF, 00, 00, 80.
  for (const std::uint32_t argb : picture->to_argb()) {
    frame.image.pixels.insert(frame.image.pixels.end(),
                              {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                               static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)});
  }
  // The width limit follows the scale: at a scale of 2 the frame is brought down to at most 128
  // pixels across.
  frame.image = dori_core::data::gif_frames::downscale(frame.image, 64 * scale);
  frame.delay_ms = 100;
  return {std::move(frame)};
}

// Decides three things for a load: which frame cache it uses, which scale it decodes at and which
// workers run it.
enum class Loads { cards, viewers };

// Shared loader behind the four async frame functions. On a cache hit `done` runs before this
// returns, so callers must be ready for that; otherwise it runs later with a list that is never
// null but may be empty.
void load(Ui& ui, const std::string& key, Loads loads, std::function<std::vector<Frame>()> work, FramesDone done) {
  CosmeticUiCache& c = cache();
  auto& lists = loads == Loads::cards ? c.frame_lists.cards : c.frame_lists.viewers;
  if (const FrameList* hit = lists.find(key)) {
    done(ui, *hit);
    return;
  }
  // The prefix keeps a viewer load apart from a card load of the same key. Without it one would
  // wait for the other and receive frames of the wrong scale.
  const std::string waiter = (loads == Loads::viewers ? "hd:" : "") + key;
  std::vector<FramesDone>& waiting = c.frame_waiters[waiter];
  waiting.push_back(std::move(done));
  // An earlier caller has already started the work; its landing will serve this callback too.
  if (waiting.size() > 1) return;
  auto landed = [key, waiter, loads](Ui& u, std::vector<Frame> frames) {
    CosmeticUiCache& cc = cache();
    const FrameList list = std::make_shared<const std::vector<Frame>>(std::move(frames));
    // Empty lists are not kept, so a load that failed is tried again at the next request.
    if (!list->empty()) {
      auto& kept = loads == Loads::cards ? cc.frame_lists.cards : cc.frame_lists.viewers;
      kept.insert(key, list, list_bytes(*list));
    }
    // The waiters are taken out of the map before they are called. A callback may then ask for the
    // same key again without changing the list being walked here.
    const auto node = cc.frame_waiters.extract(waiter);
    if (node.empty()) return;
    for (const FramesDone& callback : node.mapped()) callback(u, list);
  };
  // Cards come by the hundred: their loads queue for the picture workers.
  if (loads == Loads::cards) {
    widgets::pooled(ui, store::art::picture_pool(), std::move(work), std::move(landed));
  } else {
    widgets::background(ui, std::move(work), std::move(landed));
  }
}

}  // namespace

// Reads and decodes files, so it belongs on a worker. At card scale an animated bundle first tries
// the catalog's item file and falls back to the bundle's own frames when that decodes to nothing.
// An unreadable or invalid bundle gives an empty list.
std::vector<Frame> bundle_frames(const dori_core::Env& env, const dori_core::data::cape_library::LibraryCape& bundle,
                                 std::uint32_t scale) {
  namespace data = dori_core::data;
  if (scale == kCardScale && bundle.animated) {
    if (const std::optional<std::string> file = data::catalog::item_file(env, bundle.id)) {
      std::vector<Frame> frames = decoded(data::catalog::file_or_placeholder(env.data_dir, *file), kCardScale);
      if (!frames.empty()) return frames;
    }
  }
  if (bundle.animated) {
    const dori::Result<std::string> gif = data::cape_library::validate_bundle(bundle.path, "frames.gif");
    return gif ? decoded(*gif, scale) : std::vector<Frame>{};
  }
  const dori::Result<std::string> png = data::cape_library::validate_bundle(bundle.path, "texture.png");
  return png ? still_texture(*png, scale) : std::vector<Frame>{};
}

// An id that the catalog does not know gives an empty list. The source depends on the scale: cards
// use the offer's texture, other scales its full animation.
std::vector<Frame> item_frames(const dori_core::Env& env, const std::string& cloak_id, std::uint32_t scale) {
  namespace data = dori_core::data;
  const std::optional<data::catalog::CapeOffer> offer = data::catalog::find(env, cloak_id);
  if (!offer) return {};
  const dori::Result<std::string> bytes =
      scale == kCardScale ? data::cape_library::texture_for(env, *offer) : data::cape_library::offer_gif(env, *offer);
  return bytes ? decoded(*bytes, scale) : std::vector<Frame>{};
}

namespace {

void load_bundle(Ui& ui, const dori_core::data::cape_library::LibraryCape& bundle, Loads loads, FramesDone done) {
  const std::uint32_t scale = loads == Loads::cards ? kCardScale : kViewerScale;
  // The "lib:" prefix here and "store:" in load_item keep a library cloak and a store offer with
  // the same id in separate cache entries. The environment and bundle are captured by copy because
  // the job outlives this call.
  load(ui, "lib:" + bundle.id, loads,
       [env = app::app()->env(), bundle, scale] { return bundle_frames(env, bundle, scale); }, std::move(done));
}

void load_item(Ui& ui, const std::string& cloak_id, Loads loads, FramesDone done) {
  const std::uint32_t scale = loads == Loads::cards ? kCardScale : kViewerScale;
  load(ui, "store:" + cloak_id, loads,
       [env = app::app()->env(), cloak_id, scale] { return item_frames(env, cloak_id, scale); }, std::move(done));
}

}  // namespace

void frames_async(Ui& ui, const dori_core::data::cape_library::LibraryCape& bundle, FramesDone done) {
  load_bundle(ui, bundle, Loads::cards, std::move(done));
}

void item_frames_async(Ui& ui, const std::string& cloak_id, FramesDone done) {
  load_item(ui, cloak_id, Loads::cards, std::move(done));
}

void viewer_frames_async(Ui& ui, const dori_core::data::cape_library::LibraryCape& bundle, FramesDone done) {
  load_bundle(ui, bundle, Loads::viewers, std::move(done));
}

void item_viewer_frames_async(Ui& ui, const std::string& cloak_id, FramesDone done) {
  load_item(ui, cloak_id, Loads::viewers, std::move(done));
}

// The blocking fetch, run from the background job of the overload below. A missing or empty PNG
// counts as no skin. The bytes sit behind a shared pointer so copies of the skin do not copy the
// image.
std::optional<figure::Skin> skin(const dori_net::auth::skin::SkinContext& context,
                                 const dori_net::auth::session::MinecraftSession& account) {
  std::optional<dori_net::auth::skin::SkinData> data = dori_net::auth::skin::own_skin(context, account);
  if (!data || data->png.empty()) return std::nullopt;
  auto png = std::make_shared<const std::vector<std::uint8_t>>(data->png.begin(), data->png.end());
  return figure::Skin{std::move(png), data->slim};
}

namespace {

// The callers waiting for each account's skin fetch in flight: one fetch
// per account, so quick rebuilds never send the services a second request.
// A flight belongs to the Ui that started it: one whose Ui went before the
// reply landed never reports, and a later Ui starts its own.
struct SkinFlight {
  std::uint64_t ui = 0;
  std::vector<SkinDone> waiters;
};
thread_local std::map<std::string, SkinFlight> t_skin_waiters;

}  // namespace

// Answers from the cache at once, joins a fetch this Ui already has running, or starts one. `then`
// gets nothing when the fetch fails, and a failure is not cached, so the next call tries again.
void skin(dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& account, SkinDone then) {
  if (std::optional<figure::Skin> cached = cached_skin(account.uuid)) {
    then(ui, std::move(cached));
    return;
  }
  if (const auto waiting = t_skin_waiters.find(account.uuid);
      waiting != t_skin_waiters.end() && waiting->second.ui == ui.serial()) {
    waiting->second.waiters.push_back(std::move(then));
    return;
  }
  SkinFlight& flight = t_skin_waiters[account.uuid];
  // Replaces whatever entry an earlier Ui left behind, dropping its waiters uncalled, since their
  // Ui is no longer the one asking.
  flight = SkinFlight{ui.serial(), {}};
  flight.waiters.push_back(std::move(then));
  const app::AppPtr owner = app::app();
  // Put together here, on the calling thread, so the job works on its own copy and never looks at
  // the app. Without a network connection it stays empty and the waiters are told there is no
  // skin.
  std::optional<dori_net::auth::skin::SkinContext> context;
  if (owner->net() && owner->net()->social) {
    context = dori_net::auth::skin::SkinContext{owner->net()->social->agent(), owner->env().data_dir, owner->net()->heads};
  }
  widgets::background(
      ui,
      [context = std::move(context), account]() -> std::optional<figure::Skin> {
        // Every fetch reports back, so its waiters never wait for good.
        if (!context) return std::nullopt;
        try {
          return skin(*context, account);
        } catch (...) {
          dori::thread::report_caught("dori_launcher::screens::cosmetic_ui::skin");
          return std::nullopt;
        }
      },
      [id = account.uuid](dori_ui::ui::Ui& u, std::optional<figure::Skin> fetched) {
        if (fetched) set_cached_skin(id, *fetched);
        std::vector<SkinDone> waiters;
        // The serial must match, so that a reply cannot claim the waiters of a flight started by a
        // different Ui.
        if (const auto it = t_skin_waiters.find(id); it != t_skin_waiters.end() && it->second.ui == u.serial()) {
          waiters = std::move(it->second.waiters);
          // Erased before the waiters run: one that asks for the skin again then starts a new
          // flight instead of joining a finished one.
          t_skin_waiters.erase(it);
        }
        for (const SkinDone& done : waiters) done(u, fetched);
      });
}

void refresh_account_skin(dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& account,
                          SkinDone then) {
  // Without this the call below would answer with the old skin. A fetch already in flight for this
  // Ui is still joined, not repeated.
  forget_cached_skin();
  skin(ui, account, std::move(then));
}

namespace {

// The equipped wear; the wings only when `known` has them.
template <class Known>
Wear wear_known(const std::filesystem::path& data_dir, const Known& known) {
  wardrobe::Equipped equipped = wardrobe::equipped(data_dir);
  Wear wear;
  if (equipped.wings && known(*equipped.wings)) wear.wings = std::move(equipped.wings);
  wear.aura = std::move(equipped.aura);
  return wear;
}

}  // namespace

Wear equipped_wear(const dori_core::Env& env) {
  return wear_known(env.data_dir, [&env](const std::string& id) { return dori_core::data::wings::find(env, id).has_value(); });
}

// Unlike equipped_wear, this asks the wardrobe whether it knows the wings, and it loads the cape
// as well. With no cape equipped that field stays empty.
Dressing load_dressing(const dori_core::Env& env) {
  Dressing dressing;
  dressing.wear =
      wear_known(env.data_dir, [&env](const std::string& id) { return wardrobe::wardrobe().knows_wings(env, id); });
  if (const std::optional<std::string> cape = wardrobe::equipped(env.data_dir).cape) {
    dressing.cape = wardrobe::wardrobe().wearable_cape(env, *cape, kMaxCapeScale);
  }
  return dressing;
}

// Nothing means the cloak is not among the wearable ones; an empty list means it is, but its
// frames could not be decoded.
std::optional<std::vector<Frame>> wearable_frames(const dori_core::Env& env, std::string_view cloak_id,
                                                  std::uint32_t scale) {
  namespace library = dori_core::data::cape_library;
  for (const library::LibraryCape& bundle : library::wearable(env)) {
    if (bundle.id == cloak_id) return bundle_frames(env, bundle, scale);
  }
  return std::nullopt;
}

DressedPlayer dressed_player_work(const dori_core::Env& env) {
  DressedPlayer dressed;
  dressed.wear = equipped_wear(env);
  // The viewer reads these shared caches when it is built: warm them here.
  (void)dori_ui::wings3d::load_atlas(env);
  if (dressed.wear.wings) (void)dori_ui::wings3d::load_wings(env, *dressed.wear.wings);
  if (const std::optional<std::string> cloak = dori_core::data::cape_library::equipped(env.data_dir)) {
    dressed.cape = wearable_frames(env, *cloak, kViewerScale);
  }
  return dressed;
}

// Joins the frames into one animated picture with their own delays. Frames that cannot be turned
// into an image are skipped, so three frames with one bad give a picture of two; with none left
// there is no picture.
std::optional<Image> cape_picture(const std::vector<Frame>& frames) {
  std::vector<dori_ui::image::Frame> pictures;
  for (const Frame& frame : frames) {
    if (std::optional<Image> one = Image::from_rgba(frame.image.width, frame.image.height, frame.image.pixels)) {
      pictures.push_back({one->frames().front().image, frame.delay_ms});
    }
  }
  if (pictures.empty()) return std::nullopt;
  return Image::from_frames(std::move(pictures));
}

figure::Look look_of(const figure::Skin& skin, const Dressing& dressing, double scale) {
  return figure::Look{skin, dressing.cape, dressing.wear.wings, dressing.wear.aura, scale};
}

// Attaches the aura later, once its look is read. Nothing is attached when no aura is given, in
// performance mode, or when no look is found.
void dress(Ui& ui, const dori_core::Env& env, NodeId viewer, const std::optional<std::string>& aura,
           AuraLookSource source) {
  if (!aura) return;
  // The look and the settings are files: read off the UI thread.
  widgets::background(
      ui,
      [data_dir = env.data_dir, id = *aura, source]() -> std::optional<dori_core::data::auras::AuraLook> {
        if (dori_core::settings::Settings::load(data_dir).performance_mode) return std::nullopt;
        if (source == AuraLookSource::Defaults) return dori_core::data::auras::AuraLook{1.0f, 1.0f, 1.0f, 0};
        return dori_core::data::auras::look(data_dir, id);
      },
      [viewer, env, id = *aura](Ui& u, std::optional<dori_core::data::auras::AuraLook> look) {
        if (!look) return;
        const dori_ui::aura_fx::Settings settings = dori_ui::aura_fx::settings_of(*look);
        // The settings are worked out once and captured, so the effect keeps this look even if the
        // files change afterwards.
        dori_ui::aura_fx::attach(u, viewer, {id, [settings] { return settings; }, env, false});
      });
}

// Without a skin the host is emptied at once. Otherwise its present children stay until the wear
// is loaded and the new viewer is ready to replace them.
void dressed_player(NodeId host, dori_ui::ui::Ui& ui, std::optional<figure::Skin> skin) {
  if (!skin) {
    ui.replace_children(host, {});
    return;
  }
  widgets::background(
      ui, [env = app::app()->env()] { return dressed_player_work(env); },
      [host, skin = std::move(*skin)](dori_ui::ui::Ui& u, const DressedPlayer& dressed) {
        const Dressing dressing{dressed.cape ? cape_picture(*dressed.cape) : std::nullopt, dressed.wear};
        const figure::Look look = look_of(skin, dressing, kDressedScale);
        const std::optional<NodeId> figure = figure::maker().dressed_viewer(u, look);
        if (figure && look.aura) figure::maker().attach_aura(u, *figure, *look.aura);
        if (!u.live(host)) {
          // The viewer has been built but never got a parent, so it has to be destroyed here or it
          // would be left behind.
          if (figure) u.destroy(*figure);
          return;
        }
        u.replace_children(host, figure ? std::vector<NodeId>{*figure} : std::vector<NodeId>{});
      });
}

}  // namespace dori_launcher::screens::cosmetic_ui
