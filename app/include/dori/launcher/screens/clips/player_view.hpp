#pragma once
// The video clip player: a dark stage with the picture, play and pause,
// the time, a timeline with its knob, two trim handles and a time bubble,
// mute and volume, and the keys Space, M, Left and Right. The clip is
// probed on a worker, then played by a video_player::Player whose due
// picture a frame tick takes on every pulse. UI thread only.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/media/clip_tools.hpp"
#include "dori/launcher/screens/clips/video_player.hpp"
#include "dori/result.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::media::player_view {

using dori_ui::node::NodeId;

// What the handle, every handler and the frame tick share.
struct PlayerState {
  std::optional<std::size_t> timer;
  NodeId root, picture, status, play_button, time_label, timeline, track, selection_bar, progress, knob, start_handle,
      end_handle, bubble, volume_button, volume_slider;
  std::unique_ptr<video_player::Player> player;
  double selection_start = 0;
  // 0 or below: the clip's end.
  double selection_end = -1;
  std::function<void(dori_ui::ui::Ui&)> on_selection_change;
  bool closed = false;
  std::optional<bool> shown_playing;
};
using StatePtr = std::shared_ptr<PlayerState>;

// "m:ss" of the whole seconds of max(seconds, 0).
std::string clock_text(double seconds);

// The FFmpeg the clip actions run: the machine's (as `find` answers), else
// one fetched when the endpoints name a build and its checksum (`notice`
// runs first, on the worker), else "FFmpeg isn't installed - install the
// ffmpeg package". Blocking.
dori::Result<std::string> ensure_ffmpeg(const dori_core::Env& env, const std::filesystem::path& folder,
                                        const dori_core::endpoints::Endpoints& endpoints, const std::function<void()>& notice,
                                        dori_core::media::clip_tools::FindFFmpeg find =
                                            &dori_core::media::clip_tools::find_ffmpeg);

// The FFmpeg program a viewer's actions run (the player decodes in process
// and needs none): found, or fetched once, when an action first asks for
// it; one search at a time.
struct FFmpegOnDemand {
  dori_core::Env env;
  std::filesystem::path folder;  // where a fetched FFmpeg is kept
  dori_core::media::clip_tools::FindFFmpeg find = &dori_core::media::clip_tools::find_ffmpeg;
  std::optional<std::string> ffmpeg;
  bool looking = false;
};

inline constexpr const char* kGettingFFmpeg = "Getting FFmpeg for the player (once)...";

// Runs `then` with the FFmpeg program: at once when known, else after
// `ensure_ffmpeg` on a worker, which puts "Getting FFmpeg for the player
// (once)..." in `notice` while it downloads. `button` stays disabled
// meanwhile and a second call is dropped; a failure becomes `notice`'s text.
void with_ffmpeg(dori_ui::ui::Ui& ui, const std::shared_ptr<FFmpegOnDemand>& tools, NodeId button, NodeId notice,
                 std::function<void(dori_ui::ui::Ui&, const std::string&)> then);

struct ClipPlayerView {
  StatePtr state;
  NodeId root;

  // Builds the player and starts opening the clip; the caller puts `root`
  // into its page and focuses it. In the scripted smoke-test mode nothing
  // is opened and the status keeps "Loading clip...".
  static ClipPlayerView open(dori_ui::ui::Ui& ui, const std::filesystem::path& clip, bool scripted = false);
  // The probe's answer on the UI thread: the failure in the status, or the
  // player made, started paused at 0, then playing, and the tick started.
  static void opened(dori_ui::ui::Ui& ui, const StatePtr& state, const std::string& clip,
                     dori::Result<dori_core::media::clip_tools::Info> info);
  // Ends playback: the tick stops and the player goes (its session ends).
  static void close(PlayerState& state, dori_ui::ui::Ui& ui);
  static void layout_timeline(dori_ui::ui::Ui& ui, PlayerState& state);
  static void notify_selection(dori_ui::ui::Ui& ui, PlayerState& state);
  // One frame tick: the due picture, the error, the time, the play icon,
  // the timeline.
  static void tick(dori_ui::ui::Ui& ui, PlayerState& state);
  static void toggle_play(dori_ui::ui::Ui& ui, PlayerState& state);
  static void seek_by(PlayerState& state, double dx);
  static void show_bubble(dori_ui::ui::Ui& ui, PlayerState& state, const std::string& text, double x);
  static void update_volume_icon(dori_ui::ui::Ui& ui, PlayerState& state);
  static void start_timer(dori_ui::ui::Ui& ui, const StatePtr& state);
  // Starts the tick again after it rested (paused, its picture shown).
  static void wake_tick(dori_ui::ui::Ui& ui, PlayerState& state);

 private:
  static NodeId trim_handle(dori_ui::ui::Ui& ui);
  static void attach_handle_drag(dori_ui::ui::Ui& ui, const StatePtr& state, NodeId handle, bool is_start);
  static void seek_to(PlayerState& state, double t);
};

}  // namespace dori_launcher::screens::media::player_view
