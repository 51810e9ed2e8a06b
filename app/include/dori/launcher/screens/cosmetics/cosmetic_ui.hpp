#pragma once
// What the figure screens share about the player's cosmetics: cloak card
// pictures (memory, the thumbnail folder, or a render off the UI thread), the
// skin cached on the UI thread, the account's skin fetch, the equipped wear,
// the pictures a dressed figure needs, and the account page's dressed figure.

#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/launcher/screens/store/art.hpp"
#include "dori/launcher/widgets/art_task.hpp"
#include "dori/lru_bytes.hpp"
#include "dori/ui/image.hpp"

namespace dori_net::auth::session {
struct MinecraftSession;
}
namespace dori_net::auth::skin {
struct SkinContext;
}

namespace dori_launcher::screens::cosmetic_ui {

using dori_ui::node::NodeId;
using dori_core::data::gif_frames::Frame;

// The skin last fetched, under its account's id.
struct CachedSkin {
  std::string account_id;
  figure::Skin skin;
};

// A cloak's frames as one shared list; an empty list when it has none.
using FrameList = std::shared_ptr<const std::vector<Frame>>;
using FramesDone = std::function<void(dori_ui::ui::Ui&, FrameList)>;

// Loaded frame lists by card key ("store:{id}", "lib:{id}"), each class
// bounded in the bytes of its frames' pixels, the least recently used out.
inline constexpr std::uint64_t kCardListBytes = std::uint64_t{32} << 20;
inline constexpr std::uint64_t kViewerListBytes = std::uint64_t{64} << 20;
struct FrameLists {
  dori::LruBytes<std::string, FrameList> cards{kCardListBytes};
  dori::LruBytes<std::string, FrameList> viewers{kViewerListBytes};
};
// What a list's frames hold: 4 bytes a pixel.
std::uint64_t list_bytes(const std::vector<Frame>& frames);

// The later frames of animated cards, each picture under its card's memory
// key and its frame number (> 0: frame 0 is the card picture), bounded in
// the bytes of their pixels, the least recently shown out: room for every
// frame of the cards a page shows at once (a 120 x 120 frame is 56 KiB).
using FrameCardKey = std::pair<std::string, std::size_t>;
using FrameCards = dori::LruBytes<FrameCardKey, dori_ui::image::Image>;
inline constexpr std::uint64_t kKeptFrameCardBytes = std::uint64_t{32} << 20;

// One per UI thread: card pictures by memory key, animated cards' frame
// pictures, loaded frame lists and the callbacks waiting for a load in
// flight (a viewer load's key starts with "hd:"), and the cached skin.
struct CosmeticUiCache {
  store::art::CardCache cards;
  FrameCards frame_cards{kKeptFrameCardBytes};
  FrameLists frame_lists;
  std::map<std::string, std::vector<FramesDone>> frame_waiters;
  std::optional<CachedSkin> cached_skin;
};

// `None` or `Some("id")` of an id (dori::debug_quoted): how look keys name
// items.
std::string optional_id(const std::optional<std::string>& id);

// This thread's cache.
CosmeticUiCache& cache();
// The cached skin when it is that account's.
std::optional<figure::Skin> cached_skin(const std::string& account_id);
void set_cached_skin(const std::string& account_id, const figure::Skin& skin);
// Forgets the cached skin.
void forget_cached_skin();
// Empties the card pictures.
void clear_card_cache();
// Forgets what the thread holds of a cloak: its frame lists and the
// pictures and frame pictures of every size of its card (under "{key}@").
void forget_card(const std::string& key);

// ---- Cloak card pictures --------------------------------------------------

// Delivers the card's frames later (on the UI thread) to the callback.
using FrameSource = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, FramesDone)>>;
// The cloak's first texture frame, or none. Runs on the picture thread.
using TextureJob = std::function<std::optional<Frame>()>;

struct CardRequest {
  NodeId holder;
  NodeId target;  // carries the card's handlers; often the holder
  std::string key;  // "store:{id}", "lib:{id}"
  double width = 0;
  double height = 0;
  double inner = 0;  // the height the picture is shown at
  std::string variant;  // changes whenever the cloak's source does
  FrameSource frames;
  bool animated = false;
  TextureJob texture;  // empty: the first of the frame source's frames
};

// "{key}@{w}x{h}" of the integer parts (NaN gives 0, beyond range saturates).
std::string memory_key(const std::string& key, double width, double height);
// "{memory key}~{variant}".
std::string disk_key(const std::string& memory, const std::string& variant);
// The thumbnail's file name: the hash of "{disk key}#1" in lower-case hex,
// "-", the disk key with every character but ASCII letters, digits, "_",
// "." and "-" made "_"; then ".png".
std::string card_thumb_name(const std::string& disk);
// The name in the data folder's "cache/card-thumbs".
std::filesystem::path card_thumb_path(const std::string& disk);
// "{size}-{modified ms since 1970}"; "0" when unreadable or before 1970.
std::string file_stamp(const std::filesystem::path& path);

// Shows the card's picture in its holder: from memory at once, else behind a
// skeleton from its thumbnail or a render on the picture thread.
void card_picture(dori_ui::ui::Ui& ui, CardRequest request);
// Renders the missing picture; caches, writes and shows it, or shows the
// picture of cloaks (tools/pictures) when none can be had.
void render_card(dori_ui::ui::Ui& ui, CardRequest request, std::filesystem::path thumb);

// Where card picture jobs run: the picture thread unless a test says.
using ArtRunner = std::function<void(dori_ui::ui::Ui&, widgets::ArtWork, widgets::ArtDone)>;
// An empty runner restores the picture thread.
void set_art_runner(ArtRunner runner);

// ---- Animated cloak cards ----------------------------------------------------

// What an animated card's frames are shown with: the card key, the card's
// size and frame source, the still picture and the ImageView showing it.
struct AnimatedCard {
  std::string key;  // the card key
  double width = 0;
  double height = 0;
  FrameSource frames;
  dori_ui::image::Image still;
  NodeId view;
  NodeId target;
  bool requested = false;  // the frames were asked for
};
// Once the target hangs in a window (now, or at its next attachment
// change) asks the card's frame source for its frames, once; two or more
// install a ticker on the view that shows the frame due, rendering the
// missing ones lazily (one per 40 ms, none in the 150 ms after the render
// gate opens). A pointer press on the target stops it on frame 0; attaching
// or detaching the target restarts it. The ticker ends with its view.
void animate_when_shown(dori_ui::ui::Ui& ui, std::shared_ptr<AnimatedCard> card);
// The card picture of the first frame: the cached one, else rendered and
// cached; none without frames or when the render yields nothing.
std::optional<dori_ui::image::Image> cached_card_picture(const std::string& key, const FrameList& frames,
                                                         double width, double height);
// The cape picture of one frame at the card's size (none when it fails).
std::optional<dori_ui::image::Image> render_frame(const Frame& frame, double width, double height);

// ---- Cloak frames ------------------------------------------------------------

// The frame scale of cards and of viewers.
inline constexpr std::uint32_t kCardScale = 8;
inline constexpr std::uint32_t kViewerScale = 16;

// A library bundle's frames at the scale: for cards, an animated bundle that
// is a catalogue cloak takes the catalogue's GIF; else its "frames.gif", or
// a still bundle's whole "texture.png" as one frame of 100 ms. Empty when
// nothing can be had. Reads files: not on the UI thread.
std::vector<Frame> bundle_frames(const dori_core::Env& env, const dori_core::data::cape_library::LibraryCape& bundle,
                                 std::uint32_t scale);
// A catalogue cloak's frames: its texture for cards, its cosmetic file for
// viewers. Empty when nothing can be had. Not on the UI thread.
std::vector<Frame> item_frames(const dori_core::Env& env, const std::string& cloak_id, std::uint32_t scale);

// Loads shared by key: a cached list answers at once; requests for a load in
// flight wait for it; a card load and a viewer load never share one. Card
// loads queue for the picture workers, viewer loads run on threads of their own.
void frames_async(dori_ui::ui::Ui& ui, const dori_core::data::cape_library::LibraryCape& bundle, FramesDone done);
void item_frames_async(dori_ui::ui::Ui& ui, const std::string& cloak_id, FramesDone done);
void viewer_frames_async(dori_ui::ui::Ui& ui, const dori_core::data::cape_library::LibraryCape& bundle,
                         FramesDone done);
void item_viewer_frames_async(dori_ui::ui::Ui& ui, const std::string& cloak_id, FramesDone done);

// The account's skin (the services, else its cached copy). Blocks: not on
// the UI thread.
std::optional<figure::Skin> skin(const dori_net::auth::skin::SkinContext& context,
                                 const dori_net::auth::session::MinecraftSession& account);

using SkinDone = std::function<void(dori_ui::ui::Ui&, std::optional<figure::Skin>)>;
// The account's skin for `then`: the cached one at once when it is that
// account's; else fetched on a background task whose completion (UI
// thread) caches a fetched skin under the account's id first, then hands
// the skin (or none) on.
void skin(dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& account, SkinDone then);
// The Home player's hook for an account change: the cached skin is
// forgotten first, so the new account's skin is always fetched and the old
// one never shown.
void refresh_account_skin(dori_ui::ui::Ui& ui, const dori_net::auth::session::MinecraftSession& account,
                          SkinDone then);

// The equipped wings and aura.
struct Wear {
  std::optional<std::string> wings;
  std::optional<std::string> aura;
};
// Wings of an id no wing record has count as none. Reads files: not on the
// UI thread.
Wear equipped_wear(const dori_core::Env& env);

// What Home's figure needs besides the skin, read off the UI thread: the
// equipped cape's frames (none without a wearable cape) and the wear, its
// wings those the wardrobe knows.
struct Dressing {
  std::optional<dori_ui::image::Image> cape;
  Wear wear;
};
Dressing load_dressing(const dori_core::Env& env);
// The frames at the scale of the wearable cloak of that id; none when no
// wearable cloak has it. Reads files: not on the UI thread.
std::optional<std::vector<Frame>> wearable_frames(const dori_core::Env& env, std::string_view cloak_id,
                                                  std::uint32_t scale);
// The account page's dressed figure's data: the wear, and the equipped
// cloak's frames at viewer scale when it is among the wearable ones (none
// otherwise, which is not an empty list). Warms the wing caches the viewer
// reads. Not on the UI thread.
struct DressedPlayer {
  Wear wear;
  std::optional<std::vector<Frame>> cape;
};
DressedPlayer dressed_player_work(const dori_core::Env& env);
// A cloak's frames as one picture of as many frames; none without any.
std::optional<dori_ui::image::Image> cape_picture(const std::vector<Frame>& frames);
// The look of the skin in that dressing; `scale` 0 leaves the viewer's own.
figure::Look look_of(const figure::Skin& skin, const Dressing& dressing, double scale);
// Surrounds a player viewer with the aura: a canvas behind the player and
// one in front, at the viewer's size, and a paced loop drawing the aura's
// look on them while the viewer is shown. Nothing without an aura, with the
// performance setting on or on a node without a viewer; the look and the
// setting are read on a background task first.
// The saved look is the player's own; another player's figure shows the
// aura in its default look.
enum class AuraLookSource : std::uint8_t { Saved, Defaults };
void dress(dori_ui::ui::Ui& ui, const dori_core::Env& env, NodeId viewer, const std::optional<std::string>& aura,
           AuraLookSource source = AuraLookSource::Saved);

// The account page's dressed figure in `host`: no skin empties the host;
// with one the wear loads on a background task and the figure then takes
// the host's place of whatever it held.
void dressed_player(NodeId host, dori_ui::ui::Ui& ui, std::optional<figure::Skin> skin);

}  // namespace dori_launcher::screens::cosmetic_ui
