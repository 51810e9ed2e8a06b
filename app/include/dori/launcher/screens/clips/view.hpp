#pragma once
// The Clips page: every clip and screenshot the game left in the profiles
// (and in the game's own screenshot folder), as a grid of cards with
// thumbnails, and the viewer that opens one of them. Also the clip
// share-link dialog's Send: the link as a chat message to the friend
// picked in its chooser, reported with a toast.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/core/media/mjpeg_avi.hpp"
#include "dori/net/social/clips.hpp"
#include "dori/net/social/records.hpp"
#include "dori/result.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::app {
class App;
}

namespace dori_launcher::widgets {
class NearView;
}

namespace dori_launcher::screens::media::player_view {
struct PlayerState;
}

namespace dori_launcher::screens::media::view {

using dori_ui::node::NodeId;
namespace fs = std::filesystem;

// What the dialog's Send holds: the chooser's names and the friends they
// stand for (same order), the link, the chooser and the toast's anchor (the
// Send button on the card).
struct LinkSend {
  std::vector<std::string> names;
  std::vector<dori_net::social::Friend> friends;
  std::string link;
  dori_ui::node::NodeId chooser;
  dori_ui::node::NodeId anchor;
};

// Sends the link to the chosen friend on a background task; an unknown
// choice does nothing. The toast says "Sent to {}" or "Couldn't send: {}".
// One message of the link to a friend is on its way at a time, whichever
// click, key or card asks; the anchor stays disabled meanwhile.
void send_link(dori_ui::ui::Ui& ui, const LinkSend& send);
// The anchor enabled while a friend is chosen whose message of the link is
// not on its way.
void refresh_send(dori_ui::ui::Ui& ui, const LinkSend& send);
// The card just built: a send's answer reaches its Send, and Send is held
// while the chosen friend's message is on its way.
void send_card_shown(dori_ui::ui::Ui& ui, const LinkSend& send);

// ---- Items found on disk ---------------------------------------------------

// One clip or screenshot: its file, the picture its card shows (a clip's
// ".jpg" side file, a screenshot itself), the label of where it was found
// (a profile's name or "Minecraft folder"), a clip's ".json" side object,
// its modification time in ms since the epoch (0 when unreadable).
struct Item {
  fs::path path;
  fs::path thumbnail;
  std::string profile;
  std::optional<dori_core::Json> meta;
  std::int64_t modified_ms = 0;
  bool is_clip = false;
};
using ItemPtr = std::shared_ptr<const Item>;

// The label of the game's own screenshot folder.
inline constexpr std::string_view kMinecraftFolder = "Minecraft folder";
// A clip's ".json" side file is read up to this size.
inline constexpr std::size_t kMaxSideJsonBytes = 1u << 20;

// The side file of a clip with `ending` (".jpg", ".json"): the file name
// without a final ".avi" or ".mp4" (exactly lower case) plus the ending,
// in the same folder.
fs::path side_file(const fs::path& path, std::string_view ending);
// The items of one folder (a clip folder or a screenshot folder) in
// listing order; a missing or unreadable folder has none. The folder and
// its files are the game's: nothing is followed through a link.
std::vector<Item> collect_folder(const fs::path& folder, bool clips, const std::string& label);
// Every profile's clips and screenshots, then the game's own screenshot
// folder unless it is switched off, newest first (equal times keep that
// order). Blocking: for a worker.
std::vector<Item> collect(const fs::path& data_dir);

// ---- Texts -----------------------------------------------------------------

// The key's text: a string as it is, other values as compact JSON; empty
// when the value is no object, lacks the key or holds null.
std::string json_text(const dori_core::Json& value, std::string_view key);
// "Won vs {}", "Lost vs {}", "Fight vs {}" for a fight recap, "Clip on {}"
// for a clip with a server, else the file name up to its last ".".
std::string item_title(const Item& item);
// The local time with a strftime-style pattern ("%-d %b %Y, %H:%M").
std::string format_time(std::int64_t millis, std::string_view pattern);
// A clip card's badge: the side file's "seconds" rounded ("30s"), else "clip".
std::string duration_badge(const Item& item);
// The fight recap card: "Victory", "Defeat" or "Fight", "vs {}" and the
// ten statistics rows.
NodeId recap_card(dori_ui::ui::Ui& ui, const dori_core::Json& recap);

// ---- Thumbnails ------------------------------------------------------------

// A decoded picture: width x height words 0xAARRGGBB, rows from the top.
struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> argb;
};
// The picture file decoded and, with a box, fitted into it (aspect kept,
// small pictures scaled up); nothing when it cannot be read or decoded.
// The file is the game's: read as a regular file, never through a link.
std::optional<Decoded> load_thumbnail(const fs::path& path, std::optional<std::pair<double, double>> box);
// Whether the file is there (a link counts as itself), its folder opened
// without following a link in its last step. Blocking.
bool exists_in_last_step(const fs::path& path);
// The card picture of a thumbnail file, decoded under one of the two
// permits and fitted into the box (the tile in device pixels). Blocking:
// for a worker.
std::optional<dori_ui::image::Image> decode_thumbnail(const fs::path& path, std::pair<double, double> box);

// The card's tile.
inline constexpr double kTileWidth = 232;
inline constexpr double kTileHeight = 130;

// The page's pictures by (thumbnail path, modified ms), at most `budget`
// bytes of pixels: the least recently used go first.
class ThumbnailCache {
 public:
  explicit ThumbnailCache(std::uint64_t budget);
  ~ThumbnailCache();
  ThumbnailCache(const ThumbnailCache&) = delete;
  ThumbnailCache& operator=(const ThumbnailCache&) = delete;
  std::optional<dori_ui::image::Image> find(const fs::path& path, std::int64_t modified_ms);
  void put(const fs::path& path, std::int64_t modified_ms, const dori_ui::image::Image& picture);
  std::uint64_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Key {
    std::string path;
    std::int64_t modified_ms = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Hash {
    std::size_t operator()(const Key& key) const;
  };
  struct Entry {
    Key key;
    dori_ui::image::Image picture;
    std::uint64_t bytes = 0;
  };
  std::uint64_t budget_;
  std::uint64_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<Key, std::list<Entry>::iterator, Hash> index_;
};
inline constexpr std::uint64_t kThumbnailCacheBytes = 64ull << 20;
// What the pages' caches hold together now (UI thread).
struct CacheUse {
  std::size_t pictures = 0;
  std::uint64_t bytes = 0;
};
CacheUse thumbnail_cache_use();

// How many thumbnail decodes run now and the most that ran at once since
// the last reset; the decodes share two permits in the whole process.
struct DecodeCount {
  int running = 0;
  int most = 0;
};
DecodeCount decode_count();
void reset_decode_count();
// Runs inside each thumbnail decode while it holds its permit (none: no
// probe). For tests that hold decodes to count them.
void set_decode_probe(std::function<void()> probe);

// ---- The page --------------------------------------------------------------

struct Nodes {
  NodeId root;
  NodeId column;
  NodeId grid;
  NodeId clips_toggle;
  NodeId profile_filter;
  NodeId hint;
};

// What a running video playback leaves for stop_playback: the way to
// close its player, and the player's state (its selection).
struct Player {
  std::function<void(dori_ui::ui::Ui&)> stop;
  std::shared_ptr<player_view::PlayerState> video;
};

// One opened MJPEG clip in the viewer: its controls, its playback and its
// trim range, shared by their handlers and tasks (UI thread only).
struct ClipState {
  ItemPtr item;
  // Filled once the file is open and has frames.
  std::optional<dori_core::media::mjpeg_avi::ClipPtr> clip;
  // The playback position in frames (fractional).
  double position = 0;
  // The marked range (first, last frame); none while trim mode is off.
  std::optional<std::pair<std::int64_t, std::int64_t>> range;
  bool playing = true;
  double last_frame = 0;
  NodeId stage;
  NodeId loading;
  NodeId picture;
  NodeId play;
  NodeId slider;
  NodeId time;
  NodeId trim;
  NodeId timeline;
  NodeId highlight;
  NodeId range_label;
  NodeId trim_row;
  NodeId set_start;
  NodeId set_end;
  NodeId save;
  // The frame the position is on, the one on screen (or on its way) and
  // whether a read and decode runs now.
  std::int64_t wanted = -1;
  std::int64_t fetched = -1;
  bool fetching = false;
  // The frame timer's slot and handler while playback runs.
  std::optional<std::size_t> timer_slot;
  std::weak_ptr<const void> timer_handler;
};
using ClipStatePtr = std::shared_ptr<ClipState>;

// The frame a position falls on: rounded half up, 0 for not-a-number, the
// largest value beyond the range.
std::int64_t frame_at(double position);
// "{position}s / {length}s"-style time text: "{} / {}s".
std::string clip_time_text(double position, std::size_t frames, double fps);
// Redraws the range highlight and the range label from the clip, the
// range and the timeline's width.
void refresh_range(dori_ui::ui::Ui& ui, const ClipState& clip);
// Leaves trim mode: no range, the trim row and the highlight hidden.
void cancel_trim(dori_ui::ui::Ui& ui, ClipState& clip);
// Trim: the whole clip as the range and the trim row shown (once open).
void start_trim(dori_ui::ui::Ui& ui, ClipState& clip);
// Set start (`start`) or Set end at the position's frame, keeping start <
// end.
void mark_range(dori_ui::ui::Ui& ui, ClipState& clip, bool start);
// Pause, or Play (from the start again when at the end).
void toggle_playing(dori_ui::ui::Ui& ui, ClipState& clip);
// One frame timer run at `now_ns`; `previous_ns` is the run before (0 at
// first).
void advance_playback(dori_ui::ui::Ui& ui, ClipState& clip, std::uint64_t previous_ns, std::uint64_t now_ns);

// The page's state, shared by its handlers, its tasks and the viewer; UI
// thread only.
class View : public std::enable_shared_from_this<View> {
 public:
  using Ptr = std::shared_ptr<View>;

  // The page opened by the rail's "clips": builds it, starts the first
  // load and shows it.
  static void build(const std::shared_ptr<app::App>& app, dori_ui::ui::Ui& ui);
  // A state for a page of one's own (its nodes are set by build).
  static Ptr make();

  // Reloads the items in the background and renders the grid again.
  void load(dori_ui::ui::Ui& ui);
  // The items of the shown kind and profile, in list order.
  std::vector<ItemPtr> visible_items(const dori_ui::ui::Ui& ui) const;
  // Rebuilds the grid's cards from visible_items.
  void render_grid(dori_ui::ui::Ui& ui);

  // Opens the item in the viewer in place of the grid.
  void open_viewer(dori_ui::ui::Ui& ui, const ItemPtr& item);
  // The viewer of an MP4 clip: its header, the video player, the recap.
  void open_video(dori_ui::ui::Ui& ui, const ItemPtr& item);
  // Save trimmed: the player's selection cut on a worker with `ffmpeg`
  // (nothing without one), the button disabled meanwhile; then the
  // message in the hint and a toast, and the list reloaded.
  void save_trimmed_video(dori_ui::ui::Ui& ui, const std::shared_ptr<player_view::PlayerState>& state,
                          const ItemPtr& item, const std::optional<std::string>& ffmpeg, NodeId button, NodeId hint);
  // Share: the selected part (else the whole clip) shared on its own
  // thread with the App's session.
  void share_video(dori_ui::ui::Ui& ui, const std::shared_ptr<player_view::PlayerState>& state, const ItemPtr& item,
                   NodeId button, NodeId hint, NodeId card);
  // Stops the running playback: the frame timer and the player.
  void stop_playback(dori_ui::ui::Ui& ui);
  // Makes the node the root's only child; the former ones but the column
  // are destroyed.
  void show(dori_ui::ui::Ui& ui, NodeId node);
  // A clip's own part of the viewer: the loading label on the stage, the
  // controls row's Play/Pause, timeline, time, Trim and `remove`, and the
  // trim row; starts opening the file. Gives the state (its trim row is
  // placed by the viewer).
  ClipStatePtr mjpeg_controls(dori_ui::ui::Ui& ui, const ItemPtr& item, NodeId stage, NodeId picture, NodeId controls,
                              NodeId remove);
  // The open finished: shows the failure on the stage, or starts playing.
  void start_playback(dori_ui::ui::Ui& ui, dori::Result<dori_core::media::mjpeg_avi::ClipPtr> opened,
                      const ClipStatePtr& clip);
  // Save as new clip: the range written beside the clip on a worker, then
  // a toast, trim mode left and the list reloaded.
  void save_trimmed(dori_ui::ui::Ui& ui, const ClipStatePtr& clip);
  // The viewer's Back button, the item's title and a spacer.
  std::vector<NodeId> viewer_header(dori_ui::ui::Ui& ui, const ItemPtr& item);
  // "Delete": asks the question, then removes the item and its side files.
  NodeId delete_button(dori_ui::ui::Ui& ui, const ItemPtr& item, std::string question);

  const std::optional<Nodes>& nodes() const { return nodes_; }
  void set_nodes(Nodes nodes) { nodes_ = nodes; }
  const std::vector<ItemPtr>& items() const { return *items_; }
  void set_items(std::vector<ItemPtr> items);
  ThumbnailCache& thumbnails() { return thumbnails_; }
  std::optional<std::size_t>& playback_timer() { return playback_timer_; }
  std::shared_ptr<Player>& player() { return player_; }

 private:
  void add_card(dori_ui::ui::Ui& ui, const ItemPtr& item);
  // The card's picture from the cache, else decoded on a worker (shown
  // while the card still `wanted` it, kept in the cache either way).
  void show_thumbnail(dori_ui::ui::Ui& ui, const ItemPtr& item, NodeId picture, NodeId placeholder,
                      const std::shared_ptr<bool>& wanted);

  std::shared_ptr<const std::vector<ItemPtr>> items_ = std::make_shared<const std::vector<ItemPtr>>();
  std::optional<std::size_t> playback_timer_;
  std::shared_ptr<Player> player_;
  ThumbnailCache thumbnails_{kThumbnailCacheBytes};
  std::optional<Nodes> nodes_;
  // The cards of the grid whose pictures come as they near the view.
  std::shared_ptr<widgets::NearView> near_;
  std::uint64_t render_serial_ = 0;
  // The profile filter holds the names the first load read.
  bool filter_filled_ = false;
};

// Where the item stands in the viewer's list, by handle (not by path);
// kNotPlaced when it is not there.
inline constexpr std::size_t kNotPlaced = static_cast<std::size_t>(-1);
std::size_t position_in(const std::vector<ItemPtr>& list, const ItemPtr& item);
// The item `step` places away, wrapping at both ends (from kNotPlaced,
// one step forward is the first); none for an empty list.
std::optional<ItemPtr> neighbour(const std::vector<ItemPtr>& list, std::size_t position, int step);

// Removes the item's file and, for a clip, its ".jpg" and ".json" side
// files, in that order: a missing file counts as removed, any other
// failure ends it (logged "Couldn't delete {}: {}"). Folders are never
// removed. Blocking.
void remove_item_files(const Item& item);
// The save dialog for a copy of the file; the chosen place gets a byte
// for byte copy on a worker ("Export failed" on failure).
void export_copy(dori_ui::ui::Ui& ui, const fs::path& source);
// The save dialog's answer: the first chosen path gets the copy (nothing
// for none).
void save_copy_to(dori_ui::ui::Ui& ui, const fs::path& source, const std::vector<std::string>& chosen);
// Copies the game's file `source` to `target`, replacing it. Blocking.
dori::Status copy_out(const fs::path& source, const fs::path& target);
// Whether the player holds a selection: its clip open, and the selection
// more than 0.05 s in from either end.
bool has_selection(const player_view::PlayerState& state);
// Reset: the whole clip selected and played again, the hook told.
void reset_selection(dori_ui::ui::Ui& ui, player_view::PlayerState& state);

// Save trimmed of an MP4 clip: what the worker is given.
struct TrimJob {
  std::string ffmpeg;
  fs::path clip;
  std::optional<dori_core::Json> meta;
  double start = 0;
  double end = 0;
  std::int64_t now_seconds = 0;  // names the new clip
};
// The side object of a trimmed copy: the source's without its share link,
// "seconds" the range's length (null when not finite), "trimmedFrom" the
// source's file name.
dori_core::Json trimmed_side(const std::optional<dori_core::Json>& meta, double seconds, const std::string& from);
// Cuts the range into "{base}-trim-{t}.mp4" beside the clip ("-2", "-3"
// when the name is taken: nothing is replaced) with its ".jpg" and ".json";
// the text to show: "Saved the trimmed clip ({} s)" or "Couldn't trim: {}".
// Blocking.
std::string export_trimmed(const TrimJob& job);

// Sharing an MP4 clip: what the "dori-clip-share" thread is given.
struct ShareJob {
  fs::path clip;
  fs::path ffmpeg_folder;
  std::optional<dori_core::Json> meta;
  std::optional<std::string> token;
  std::optional<std::string> base_url;
  std::shared_ptr<const dori_net::http::Agent> agent;  // none: a plain one
  // A range to cut first when 0 <= start < end.
  double start = -1;
  double end = -1;
  long processors = 1;
};
// Half the processors, at least 1.
unsigned encoder_threads(long processors);
// The compression's arguments: the last 120 s of a longer input, at most
// 720 high and 60 a second; SVT-AV1 or x264, Opus or AAC.
std::vector<std::string> share_args(const std::string& input, const std::string& output, double length, unsigned threads,
                                    bool svtav1, bool opus);
// Runs the share; each status text goes to `status` (on the job's thread),
// a failure as "Couldn't share: {}". The service's reply, or none.
// Blocking.
std::optional<dori_net::social::clips::Uploaded> share_clip(const ShareJob& job,
                                                            const std::function<void(std::string)>& status);

// Starts the share on "dori-clip-share" with the button disabled: its
// statuses go to the hint; a reply puts the link on the clipboard, "Link
// copied: {}" in the hint and the link card up. While a share of the clip is
// on its way, nothing starts: the nodes take that one over (hold_share).
void start_share(dori_ui::ui::Ui& ui, ShareJob job, NodeId button, NodeId hint, NodeId card);
// While a share of the clip is on its way: the button disabled, its last
// status in the hint, and its later statuses and answer go to these nodes
// (a viewer opened again). False, with nothing changed, when none is.
bool hold_share(dori_ui::ui::Ui& ui, const fs::path& clip, NodeId button, NodeId hint, NodeId card);
// The friends a link can go to: online first, then by name in lower case.
std::vector<dori_net::social::Friend> friends_to_send(std::vector<dori_net::social::Friend> friends);
// "Online until {date} - ..." for a known deletion time, else the rule.
std::string expiry_text(std::optional<std::int64_t> expires);
// Fills and shows the link card: the link, Copy link, the friend chooser
// and Send ("Check out my clip: {}"), and the expiry line.
void fill_link_card(dori_ui::ui::Ui& ui, NodeId card, const std::string& link, std::optional<std::int64_t> expires,
                    const std::vector<dori_net::social::Friend>& friends);
// The same with the friends of the App's social state.
void show_link(dori_ui::ui::Ui& ui, NodeId card, const std::string& link, std::optional<std::int64_t> expires);

// Creates the folder when missing and opens it with the system; a failure
// is logged "Couldn't open {}: {}". Blocking.
void open_folder(const fs::path& folder);

}  // namespace dori_launcher::screens::media::view
