// The viewer of a clip stored as MP4: the header with the clip's actions
// (Reset and Save trimmed while a part is selected, Export, Folder,
// Delete), the video player with the fight recap beside it, and the
// keyboard hint under it, which also reports Save trimmed.

#include <unistd.h>

#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/data/json.hpp"
#include "dori/core/media/clip_tools.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/network/network.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/clips/player_view.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/thread.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::media::view {

namespace on_its_way = social::on_its_way;
using dori_ui::ui::Ui;
using player_view::ClipPlayerView;
using player_view::PlayerState;

namespace {

NodeId with_icon(Ui& ui, std::string_view text, std::string_view cls, std::string_view icon, std::string_view colour) {
  const NodeId button = ui.button(text);
  ui.add_class(button, cls);
  ui.set_graphic(button, ui.icon(icon, dori_ui::color::Color::parse(colour), 14, 1.9));
  return button;
}

// The link a clip was shared under, unless it has expired, and its expiry
// when the side file holds it as a number.
struct KnownLink {
  std::string url;
  std::optional<std::int64_t> expires;
};

// Gives nothing when the side data is missing, isn't an object, or has no shareUrl that can be
// turned into text.
std::optional<KnownLink> known_link(const std::optional<dori_core::Json>& meta, std::int64_t now_ms) {
  if (!meta || !meta->is_object() || !meta->contains("shareUrl")) return std::nullopt;
  std::optional<std::string> url = dori_core::modinfo::value_to_text((*meta)["shareUrl"]);
  if (!url) return std::nullopt;
  KnownLink link{std::move(*url), std::nullopt};
  if (meta->contains("shareExpires")) {
    const dori_core::Json& expires = (*meta)["shareExpires"];
    const std::optional<std::int64_t> at = dori_core::data::json::as_i64(expires);
    // Compared in milliseconds. With now at 1000, an expiry of 999 drops the link and 1000 still
    // keeps it; zero, negative or unreadable values don't count as expired.
    if (at && *at > 0 && *at < now_ms) return std::nullopt;
    // A value that isn't a JSON number is not passed on for display, though it may have ruled the
    // link out above.
    if (expires.is_number()) link.expires = at;
  }
  return link;
}

// The viewer's nodes a share reports to.
struct ShareNodes {
  NodeId button;
  NodeId hint;
  NodeId card;
};

// A share on its way, by clip, in the UI of that serial: the viewer last
// built for the clip, where its statuses and its answer go, and its last
// status for a viewer opened meanwhile.
struct Sharing {
  // Serial of the UI that began the share; sharing_of ignores the entry for any other UI, whose
  // node ids would mean something else.
  std::uint64_t ui = 0;
  ShareNodes shown;
  std::string status;
};
// Used on the UI thread alone: the share's worker reaches it through posted callbacks, so it needs
// no lock.
thread_local std::map<fs::path, Sharing> t_sharing;

// Identifies the share in on_its_way. begin, pending and end must all get this same value, or a
// clip would stay marked as being shared.
on_its_way::Request share_of(const fs::path& clip) { return {"/v1/clips/upload", clip.string()}; }

// The pointer leads into t_sharing and holds until that entry is erased; adding other clips to the
// map doesn't move it.
Sharing* sharing_of(const Ui& ui, const fs::path& clip) {
  if (!on_its_way::pending(ui, share_of(clip))) return nullptr;
  const auto it = t_sharing.find(clip);
  return it != t_sharing.end() && it->second.ui == ui.serial() ? &it->second : nullptr;
}

// The share's answer is in: the clip may be shared again. The viewer to
// show it in, when the share was this UI's.
std::optional<ShareNodes> share_done(Ui& ui, const on_its_way::Request& request, const fs::path& clip) {
  // Looked up before end(), since sharing_of finds nothing once the request is no longer pending.
  Sharing* sharing = sharing_of(ui, clip);
  // Copied out, because the erase below destroys the entry it points into.
  const std::optional<ShareNodes> shown = sharing ? std::optional(sharing->shown) : std::nullopt;
  if (sharing) t_sharing.erase(clip);
  on_its_way::end(ui, request);
  return shown;
}

}  // namespace

// A selection_end of 0 means that none was set. Ends within 0.05 s of the clip's own count as the
// whole clip: for 10 s, 0.04 to 9.96 is no selection, while a start of 0.06 is one.
bool has_selection(const PlayerState& state) {
  if (!(state.selection_end > 0) || !state.player) return false;
  const double duration = state.player->shared().duration;
  return state.selection_start > 0.05 || state.selection_end < duration - 0.05;
}

// Sets both the viewer's selection and the player's bounds back to the whole clip. lower_bound is
// where play() starts over once the end was reached.
void reset_selection(Ui& ui, PlayerState& state) {
  if (!state.player) return;
  const double duration = state.player->shared().duration;
  state.selection_start = 0;
  state.selection_end = duration;
  state.player->lower_bound = 0;
  // Kept at 0.1 or more: with an end of 0, take_frame would finish playback at the first position
  // it reads.
  state.player->shared().end.store(std::max(duration, 0.1));
  ClipPlayerView::layout_timeline(ui, state);
  ClipPlayerView::notify_selection(ui, state);
}

// Copies everything the cut needs into the job on the UI thread, so the worker doesn't touch the
// player's state, which the user may go on changing.
void View::save_trimmed_video(Ui& ui, const player_view::StatePtr& state, const ItemPtr& item,
                              const std::optional<std::string>& ffmpeg, NodeId button, NodeId hint) {
  if (!ffmpeg) return;
  TrimJob job;
  job.ffmpeg = *ffmpeg;
  job.clip = item->path;
  job.meta = item->meta;
  job.start = state->selection_start;
  // Without a selection the end is the clip's duration, or 0 when there is no player either.
  job.end = state->selection_end > 0 ? state->selection_end : (state->player ? state->player->shared().duration : 0.0);
  job.now_seconds = std::max<std::int64_t>(dori::clock::now_millis() / 1000, 0);
  // Disabled until the answer is in, so that a second click can't start the same cut again.
  ui.set_disable(button, true);
  ui.set_text(hint, "Saving the trimmed part...");
  widgets::background(
      ui, [job = std::move(job)] { return export_trimmed(job); },
      [weak = weak_from_this(), button, hint](Ui& u, std::string message) {
        // If the viewer was closed meanwhile, nothing is reported and the list isn't reloaded from
        // here, although the cut itself ran to its end.
        if (!u.live(button)) return;
        u.set_disable(button, false);
        u.set_text(hint, message);
        // Relies on the wording of save_trim and export_trimmed, which begin with "Saved" and
        // "Couldn't trim"; change them together.
        const bool saved = message.starts_with("Saved");
        widgets::toast(u, button, saved ? "check" : "warning", saved ? "#3DDC97" : "#FF7A7E", message);
        // The list is the App's page's (none outside the launcher).
        if (const Ptr view = weak.lock(); view && app::detail::installed_app()) view->load(u);
      });
}

// Gathers the job on the UI thread and hands it to start_share. Outside the launcher there is no
// app, and the folder, address and token keep their defaults.
void View::share_video(Ui& ui, const player_view::StatePtr& state, const ItemPtr& item, NodeId button, NodeId hint,
                       NodeId card) {
  const app::AppPtr app = app::detail::installed_app();
  ShareJob job;
  job.clip = item->path;
  job.meta = item->meta;
  if (app) {
    job.ffmpeg_folder = app->env().data_dir / "tools" / "ffmpeg";
    job.base_url = dori_core::network::service_address(app->env().data_dir);
    if (app->net() && app->net()->core && app->net()->core->token) job.token = app->net()->core->token->get();
  }
  // The range is filled in just for a real selection; otherwise the job's default start and end
  // stand.
  if (has_selection(*state)) {
    job.start = state->selection_start;
    job.end = state->selection_end;
  }
  job.processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  start_share(ui, std::move(job), button, hint, card);
}

// Runs the share on a thread of its own. Statuses and the result come back through the UI's waker
// and find their viewer in t_sharing, so they reach the one opened last and not necessarily the
// one that began the share.
void start_share(Ui& ui, ShareJob job, NodeId button, NodeId hint, NodeId card) {
  // One share of a clip at a time: a viewer opened again takes it over.
  const fs::path clip = job.clip;
  const on_its_way::Request request = share_of(clip);
  // A refusal means this clip's share is already pending; hold_share then points it at the nodes
  // given here.
  if (!on_its_way::begin(ui, request)) {
    hold_share(ui, clip, button, hint, card);
    return;
  }
  // Entered before the thread starts, since a first status without an entry would be dropped.
  t_sharing[clip] = Sharing{ui.serial(), {button, hint, card}, {}};
  ui.set_disable(button, true);
  const dori_ui::app::Wake wake = ui.waker();
  // Behind the UI thread, and so is the compression it starts on every core.
  const dori::Status started = dori::thread::spawn_behind("dori-clip-share", [job = std::move(job), wake, request] {
    // Called on the share's thread. It holds wake by reference, so it must not be kept beyond this
    // thread's function.
    const auto status = [&wake, clip = job.clip](std::string text) {
      wake.post([clip, text = std::move(text)](Ui& u) {
        Sharing* sharing = sharing_of(u, clip);
        if (!sharing) return;
        // Stored even when the hint is gone, so that hold_share can show it in a viewer opened
        // later.
        sharing->status = text;
        if (u.live(sharing->shown.hint)) u.set_text(sharing->shown.hint, text);
      });
    };
    std::optional<dori_net::social::clips::Uploaded> shared = share_clip(job, status);
    wake.post([shared = std::move(shared), request, clip = job.clip](Ui& u) {
      // Comes before any check of the viewer: the request has to end even when nobody is looking,
      // or the clip could not be shared again.
      const std::optional<ShareNodes> shown = share_done(u, request, clip);
      if (!shown || !u.live(shown->button)) return;
      u.set_disable(shown->button, false);
      // Without a result the last status stays in the hint, and the button is ready for another
      // try.
      if (!shared) return;
      dori_ui::clipboard::set_text(u.clipboard(), shared->url);
      u.set_text(shown->hint, "Link copied: " + shared->url);
      show_link(u, shown->card, shared->url, shared->expires_at);
    });
  });
  // No thread means no callback will come, so the pending request and the disabled button are
  // undone here.
  if (!started) {
    (void)share_done(ui, request, clip);
    ui.set_disable(button, false);
  }
}

// Moves a pending share to a new viewer's nodes and gives false when this UI has none for the
// clip. The button stays disabled until share_done hands these nodes back.
bool hold_share(Ui& ui, const fs::path& clip, NodeId button, NodeId hint, NodeId card) {
  Sharing* sharing = sharing_of(ui, clip);
  if (!sharing) return false;
  sharing->shown = {button, hint, card};
  ui.set_disable(button, true);
  if (!sharing->status.empty()) ui.set_text(hint, sharing->status);
  return true;
}

// Builds the player and the nodes first, then wires the actions that refer to them, and shows the
// page last.
void View::open_video(Ui& ui, const ItemPtr& item) {
  std::vector<NodeId> header_row = viewer_header(ui, item);
  const app::AppPtr app = app::detail::installed_app();
  const ClipPlayerView player = ClipPlayerView::open(ui, item->path, app && app->scripted());
  // The closing function holds the player's state itself, so the state is still there when player_
  // is closed.
  player_ = std::make_shared<Player>(
      Player{[state = player.state](Ui& u) { ClipPlayerView::close(*state, u); }, player.state});
  const player_view::StatePtr state = player.state;

  const NodeId hint = ui.label(dori_ui::node::kLabel, "Label", {"t-muted"},
                               "Space play/pause \u00b7 \u2190/\u2192 5 s \u00b7 M mute \u00b7 drag the timeline's ends to trim");
  const NodeId save = with_icon(ui, "Save trimmed", "primary-button", "scissors", "#FFFFFF");
  // Save trimmed and Reset start hidden; on_selection_change below shows them while has_selection
  // holds.
  ui.set_visible(save, false);
  const NodeId reset = ui.button("Reset");
  ui.add_class(reset, "ghost-button");
  ui.set_visible(reset, false);
  const NodeId share = with_icon(ui, "Share", "primary-button", "share", "#FFFFFF");
  const NodeId exporting = with_icon(ui, "Export", "glass-button", "download", "#E4E4E8");
  widgets::on_action(ui, exporting, [path = item->path](Ui& u) { export_copy(u, path); });
  const NodeId folder = with_icon(ui, "Folder", "glass-button", "folder", "#E4E4E8");
  widgets::on_action(ui, folder, [dir = item->path.parent_path()](Ui& u) {
    // Opening the folder happens on a worker so that the page doesn't wait for it; the result
    // isn't used.
    widgets::background(u, [dir] { open_folder(dir); return true; }, [](Ui&, bool) {});
  });
  const NodeId remove = delete_button(ui, item, "Delete clip?");
  ui.set_graphic(remove, ui.icon("trash", dori_ui::color::Color::parse("#FF8A8A"), 14, 1.9));
  for (const NodeId button : {reset, save, share, exporting, folder, remove}) header_row.push_back(button);
  const NodeId header = ui.hbox(header_row, 10);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);

  const NodeId card = ui.vbox({}, 8);
  ui.add_class(card, "card");
  ui.add_class(card, "clip-share-card");
  ui.set_padding(card, dori_ui::css::Insets{12, 14, 12, 14});
  ui.set_visible(card, false);
  // Read once while the viewer is built; the Share action below works with this copy.
  const std::optional<KnownLink> link = known_link(item->meta, dori::clock::now_millis());
  if (link) show_link(ui, card, link->url, link->expires);
  // Needs the button, hint and card to exist. When a share of this clip is still running, its last
  // status and its answer now go to this viewer; otherwise nothing changes.
  hold_share(ui, item->path, share, hint, card);

  // One object for both Save trimmed and Share, kept alive by their handlers.
  auto tools = std::make_shared<player_view::FFmpegOnDemand>();
  if (app) {
    tools->env = app->env();
    tools->folder = app->env().data_dir / "tools" / "ffmpeg";
  }
  // The view is held weakly, here and in the handlers below, so a button doesn't keep it alive; if
  // it has gone by the time FFmpeg is there, nothing is saved.
  widgets::on_action(ui, save, [weak = weak_from_this(), state, item, tools, save, hint](Ui& u) {
    player_view::with_ffmpeg(u, tools, save, hint, [weak, state, item, save, hint](Ui& v, const std::string& ffmpeg) {
      if (const Ptr view = weak.lock()) view->save_trimmed_video(v, state, item, ffmpeg, save, hint);
    });
  });
  widgets::on_action(ui, share, [weak = weak_from_this(), state, item, share, hint, card, link, tools](Ui& u) {
    // A known link stands for the whole clip, so it is shown again without an upload. A selected
    // part goes on to a share of its own.
    if (!has_selection(*state) && link) {
      show_link(u, card, link->url, link->expires);
      return;
    }
    // The share cuts and sends with FFmpeg: it is there first.
    player_view::with_ffmpeg(u, tools, share, hint, [weak, state, item, share, hint, card](Ui& v, const std::string&) {
      if (const Ptr view = weak.lock()) view->share_video(v, state, item, share, hint, card);
    });
  });
  widgets::on_action(ui, reset, [state](Ui& u) { reset_selection(u, *state); });
  // This callback is stored in the state itself; a strong pointer to it would form a cycle and the
  // state would never be freed.
  state->on_selection_change = [state_weak = std::weak_ptr<PlayerState>(state), save, reset, share](Ui& u) {
    const player_view::StatePtr s = state_weak.lock();
    if (!s) return;
    const bool selected = has_selection(*s);
    u.set_visible(save, selected);
    u.set_visible(reset, selected);
    u.set_text(share, selected ? "Share part" : "Share");
  };

  ui.set_vgrow(player.root, 2);
  // The player alone, unless the side file holds a recap; then a row of both takes its place.
  NodeId body = player.root;
  if (item->meta && item->meta->is_object() && item->meta->contains("recap")) {
    ui.set_hgrow(player.root, 2);
    body = ui.hbox({player.root, recap_card(ui, (*item->meta)["recap"])}, 14);
    ui.set_vgrow(body, 2);
  }
  const NodeId page = ui.vbox({header, card, body, hint}, 12);
  ui.add_class(page, "clip-viewer");
  ui.set_event_handler(page, dori_ui::event::EventType::KeyPressed,
                       [weak = weak_from_this()](Ui& u, dori_ui::event::InputEvent& event) {
                         const Ptr view = weak.lock();
                         if (!view || event.key != dori_ui::event::key::kEscape) return;
                         event.consumed = true;
                         // Playback stops before the list's column replaces the page, so no sound
                         // goes on behind the list.
                         view->stop_playback(u);
                         if (view->nodes_) view->show(u, view->nodes_->column);
                       });
  show(ui, page);
  // With the focus on the player, key presses go there without a click first.
  ui.focus(player.root);
}

}  // namespace dori_launcher::screens::media::view
