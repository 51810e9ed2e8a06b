// The party lobby's nodes: the member layer behind the player's stage, one
// holder per shown member, the fill that animates the difference, the
// reveal and the once-per-member wave, and the emote listener's hooks.

#include "dori/launcher/screens/home/party_lobby.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/skeleton.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home::party_lobby {
namespace {

namespace anim = dori_ui::anim;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;

using dori_ui::layout::kGrowAlways;
constexpr double kOfflineOpacity = 0.55;

// UI-thread tables shared by every lobby: the members' figures (a gone node
// counts as absent) and the members that waved since appearing. A figure
// carries its entry's mark, so that a handle is never taken for a node of
// another Ui of the thread that happens to hold the same slot.
struct FigureMark {};
// The same mark is held here and as the node's own data, both set by reveal_member; holds compares
// the two.
struct FigureEntry {
  NodeId node;
  std::shared_ptr<FigureMark> mark;
};
// Keyed by the member's id as it was written, not folded. Entries of gone figures stay until the
// same id is revealed again, so a lookup has to go through holds first. Each thread has its own
// table, hence a call from a worker would see another, empty one.
std::map<std::string, FigureEntry>& figure_table() {
  thread_local std::map<std::string, FigureEntry> table;
  return table;
}
// The marks are compared as pointers, since the type has no contents to tell apart. Liveness comes
// first, so the data is asked only of a node that exists.
bool holds(const Ui& ui, const FigureEntry& entry) {
  return ui.live(entry.node) && ui.data_of<FigureMark>(entry.node) == entry.mark;
}
// An id goes in with the first wave and out in leave, so a member who comes back waves again,
// while a rebuilt column or a second lobby does not repeat the wave.
std::set<std::string>& waved() {
  thread_local std::set<std::string> set;
  return set;
}

// Also the end value of the entrance fade, so an offline member fades in to 0.55 and not to 1.
double presence_opacity(const LobbyMember& member) { return member.online ? 1.0 : kOfflineOpacity; }

// The width the members can use: the root's, less twice its sideways shift
// (the shifted side would reach under the next column).
std::optional<double> width_of(const Ui& ui, NodeId node) {
  const dori_ui::node::Node* n = ui.node(node);
  if (!n) return std::nullopt;
  // A root 800 wide and shifted by -50 leaves 800 - 100 = 700. A gone node gives no width, which
  // spacing answers with its default.
  return n->width - 2 * std::abs(n->translate_x);
}

// With picking on bounds off, the empty parts of a wide pane no longer count as hit by the mouse;
// only what stands in it does.
void pass_empty_area(Ui& ui, NodeId node) {
  if (dori_ui::node::Node* n = ui.node(node)) n->pick_on_bounds = 0;
}

// Plays the parts together after the delay; once they end, `done` runs and
// every record is freed.
void run_together(Ui& ui, const std::vector<std::size_t>& parts, double delay, std::function<void(Ui&)> done) {
  // The group is the last record created here, and its pointer is taken after that. The delay sits
  // on the group, so the parts start at the same moment however long it is.
  const std::size_t together = ui.animate_together(parts);
  std::vector<anim::Action> frees;
  for (const std::size_t part : parts) frees.push_back(anim::remove_animation_action(ui, part));
  frees.push_back(anim::remove_animation_action(ui, together));
  anim::Animation* record = ui.animation(together);
  record->set_delay(delay);
  // The closure owns the free actions, because the caller keeps no ids. `done` runs before the
  // records go, and the group's own record is freed last, after its parts.
  record->set_on_finished(anim::make_action([done = std::move(done), frees = std::move(frees)](Ui& u) {
    if (done) done(u);
    for (const anim::Action& free : frees) (*free)(u);
  }));
  ui.play(together);
}

// Runs the action once after the delay; the record frees itself.
void after(Ui& ui, double ms, std::function<void(Ui&)> action) {
  // A pause without nodes or values serves as the timer, run as a group of one so that the freeing
  // is the same as for real animations.
  const std::size_t pause = ui.add_animation(anim::AnimationKind::Pause, {}, {}, ms);
  run_together(ui, {pause}, 0, std::move(action));
}

// Hands the same id back, so that a curve can be set inside a list of parts.
std::size_t with_interpolator(Ui& ui, std::size_t animation, const anim::Interpolator& curve) {
  ui.animation(animation)->set_interpolator(curve);
  return animation;
}

// The node removal closure: a node still there leaves its parent and goes.
std::function<void(Ui&)> remove_node(NodeId node) {
  // The check is made when the closure runs, not when it is made: the node may have gone with its
  // lobby during the animation.
  return [node](Ui& u) {
    if (u.live(node)) u.destroy(node);
  };
}

// Fills the figure box until place_figure puts in the revealed figure or the head.
NodeId placeholder(Ui& ui) {
  const NodeId box = ui.create(dori_ui::node::Kind::vbox(true), "VBox", {},
                               {skeleton::under(ui, 64, 64, 14), skeleton::under(ui, 96, 150, 18)});
  ui.set_spacing(box, 8);
  ui.set_alignment(box, Pos::Center);
  ui.node(box)->mouse_transparent = true;
  return box;
}

// Stands in when no figure could be made. It is not entered in the figure table, so cached_figure
// finds nothing for the member and the next column built starts the figure task again.
NodeId head_fallback(Ui& ui, const LobbyMember& member) {
  const NodeId box = ui.stack_pane({widgets::head(ui, member.uuid, member.name, 96)});
  ui.set_alignment(box, Pos::BottomCenter);
  ui.set_padding(box, {0, 0, 60, 0});
  return box;
}

NodeId status_label(Ui& ui, const LobbyMember& member) {
  // Leading wins over presence: an offline leader still reads LEADER, and only the opacity and the
  // tooltip show the absence.
  if (member.leader) {
    return ui.label(dori_ui::node::kLabel, "Label", {"label", "lobby-status", "lobby-status-leader"}, "LEADER");
  }
  return ui.label(dori_ui::node::kLabel, "Label", {"label", "lobby-status"}, member.online ? "READY" : "OFFLINE");
}

// Name tag, status and figure box, scaled and lowered for the slot.
std::pair<NodeId, NodeId> column_for(Ui& ui, const LobbyMember& member, std::size_t slot) {
  const NodeId box = ui.stack_pane({});
  ui.add_class(box, "lobby-figure-box");
  // A minimum of 0 lets the box shrink below its figure's size, so a tall figure cannot force the
  // lobby to grow.
  ui.set_min_size(box, 0, 0);
  ui.set_vgrow(box, kGrowAlways);
  // A figure smaller than the box (the stand-in head) stands under the tags.
  ui.set_alignment(box, Pos::TopCenter);
  const NodeId column = ui.create(dori_ui::node::Kind::vbox(true), "VBox", {"lobby-member"},
                                  {widgets::name_tag(ui, member.name, "dori"), status_label(ui, member), box});
  ui.set_spacing(column, 4);
  ui.set_alignment(column, Pos::BottomCenter);
  ui.set_min_size(column, 0, 0);
  ui.set_pref_width(column, 220);
  ui.set_max_width(column, 240);
  // The first slot is drawn larger than the others, and each further slot stands 6 lower: slot 0
  // has scale 0.84 and shift 18, slot 2 has 0.76 and 30.
  const double scale = slot == 0 ? 0.84 : 0.76;
  ui.set_transform_field(column, &dori_ui::node::Node::scale_x, scale);
  ui.set_transform_field(column, &dori_ui::node::Node::scale_y, scale);
  ui.set_translate_y(column, 18 + 6 * static_cast<double>(slot));
  // An entrance overwrites this with 0 and fades back up to the same value.
  ui.set_opacity(column, presence_opacity(member));
  return {column, box};
}

// The holder carries the slot's sideways offset, while the column inside carries the entrance. It
// comes without an offset; fill_model sets it right after.
NodeId new_holder(Ui& ui, NodeId layer) {
  const NodeId holder = ui.stack_pane({});
  ui.add_class(holder, "lobby-holder");
  ui.set_max_width(holder, 220);
  ui.set_min_size(holder, 0, 0);
  pass_empty_area(ui, holder);
  ui.set_child_alignment(holder, Pos::BottomCenter);
  ui.insert_child(layer, Ui::kEnd, holder);
  return holder;
}

// The wave starts at once, while the fade and the slide wait for kLeaveDelayMs, so it is seen
// before the member goes. The id is forgotten even when the holder is already gone.
void leave(Ui& ui, const std::string& id, NodeId holder) {
  waved().erase(id);
  if (const auto figure = cached_figure(ui, id)) figure::wave(ui, *figure);
  if (!ui.live(holder)) return;
  const double from = ui.node(holder)->translate_x;
  // The member moves on outwards: a holder at -180 slides to -240, one at 180 to 240. A holder at
  // exactly 0 goes right.
  const double d = from < 0 ? -60 : 60;
  run_together(ui,
               {ui.fade(holder, std::nullopt, 0, kLeaveFadeMs),
                with_interpolator(ui, ui.translate_to(holder, {from, std::nullopt}, {from + d, std::nullopt}, kLeaveSlideMs),
                                  anim::Interpolator::ease_in())},
               kLeaveDelayMs, remove_node(holder));
}

// No start value is given, so a glide begun while another still runs sets out from where the
// holder is then.
void glide(Ui& ui, NodeId holder, double to) {
  run_together(ui,
               {with_interpolator(ui, ui.translate_to(holder, {std::nullopt, std::nullopt}, {to, std::nullopt}, kGlideMs),
                                  anim::Interpolator::spline_of(0.2, 0.9, 0.25, 1.0))},
               0, nullptr);
}

void enter(Ui& ui, NodeId column, const LobbyMember& member, std::size_t slot) {
  // Slot 1 comes in from the left, the others from the right.
  const double from = slot == 1 ? -40 : 40;
  // Opacity and shift are set before the animation, since its start waits by slot: at slot 2 the
  // column would otherwise stand in full view for twice kEnterStaggerMs and then jump. It is the
  // column that moves, so spread can shift the holder meanwhile.
  ui.set_opacity(column, 0);
  ui.set_translate_x(column, from);
  run_together(ui,
               {ui.fade(column, 0, presence_opacity(member), kEnterFadeMs),
                with_interpolator(ui, ui.translate_to(column, {from, std::nullopt}, {0, std::nullopt}, kEnterSlideMs),
                                  anim::Interpolator::spline_of(0.2, 0.9, 0.2, 1.0))},
               kEnterStaggerMs * static_cast<double>(slot), nullptr);
}

// Shows a member in its holder: a fresh column with the cached figure or
// the placeholder while the figure task runs.
void build_column(Ui& ui, NodeId holder, const LobbyMember& member, std::size_t slot, bool entrance) {
  const auto [column, box] = column_for(ui, member, slot);
  const std::optional<NodeId> cached = cached_figure(ui, member.uuid);
  if (cached) {
    // The figure may still hang in the member's old column, or in a holder that is fading out
    // after the member left and came back at once. Taken out first, it does not go down with that
    // old parent.
    ui.detach(*cached);
    ui.replace_children(box, {*cached});
  } else {
    ui.replace_children(box, {placeholder(ui)});
    // The task outlives this call, and the box may be gone when it ends; place_figure checks for
    // that.
    start_figure_task(ui, box, member);
  }
  if (entrance) enter(ui, column, member, slot);
  ui.set_tooltip(column, dori_ui::ui::Tooltip::make(member.online ? member.name : member.name + " (offline)"));
  // A cached figure gets no reveal, whose end would make it wave, so a timer does it here.
  // wave_once lets the call pass without effect when the member has waved before.
  if (cached) {
    after(ui, kCachedWaveMs, [id = member.uuid, figure = *cached](Ui& u) { wave_once(u, id, figure); });
  }
  // The finished column goes in last and takes the old one's place in a single step.
  ui.replace_children(holder, {column});
}

// Null when there is no app, no network context or no social client; callers have to test it.
std::shared_ptr<dori_net::social::Social> social_client() {
  const app::AppPtr app = app::app();
  return app && app->net() ? app->net()->social : nullptr;
}

}  // namespace

// Sets the offsets without animation, because it runs on each change of width and a glide would
// trail behind the resizing. Only the first kShown children are moved, which bounds the slot given
// to slot_offset.
void spread(Ui& ui, NodeId root, NodeId layer) {
  const double d = spacing(width_of(ui, root));
  const std::vector<NodeId> holders = ui.children(layer);
  for (std::size_t i = 0; i < std::min(holders.size(), kShown); ++i) {
    ui.set_transform_field(holders[i], &dori_ui::node::Node::translate_x, slot_offset(i, d));
  }
}

// For callers that hold only the root. It relies on show putting the member layer first; a root
// whose first child lacks the class is left alone.
void respread(Ui& ui, NodeId root) {
  const std::vector<NodeId> parts = ui.children(root);
  if (!parts.empty() && ui.has_class(parts.front(), "lobby-members")) spread(ui, root, parts.front());
}

void fill_model(Ui& ui, NodeId root, NodeId layer, LobbyState& state, const std::vector<LobbyMember>& members) {
  // The plan compares with the state of the last fill, so the state is replaced only at the end,
  // once the old holders have been read. For members A, B followed by B, C: A leaves, B glides
  // from slot 1 to slot 0, and C enters in slot 1.
  const Plan next = plan(state, members);
  if (next.unchanged) return;
  const double d = spacing(width_of(ui, root));
  // Leavers are animated out but not carried over into the new list, so the next fill no longer
  // knows their holders; the leave animation removes them by itself.
  for (const auto& [id, holder] : state.figures) {
    if (std::find(next.leavers.begin(), next.leavers.end(), id) != next.leavers.end()) leave(ui, id, holder);
  }
  std::vector<std::pair<std::string, NodeId>> figures;
  for (const SlotPlan& shown : next.shown) {
    const auto old = std::find_if(state.figures.begin(), state.figures.end(),
                                  [&shown](const auto& entry) { return entry.first == shown.member.uuid; });
    const double offset = slot_offset(shown.slot, d);
    // Keep is planned only for an id found in state.figures, so `old` can be read here. If its
    // holder has gone meanwhile, the member falls through and gets a new one.
    if (shown.arrival == Arrival::Keep && ui.live(old->second)) {
      glide(ui, old->second, offset);
      figures.emplace_back(shown.member.uuid, old->second);
      continue;
    }
    // A live holder is reused when the member's flags changed: it jumps to its offset and the
    // column is swapped without an entrance. Only a new holder plays one.
    const bool reuse = old != state.figures.end() && ui.live(old->second);
    const NodeId holder = reuse ? old->second : new_holder(ui, layer);
    ui.set_translate_x(holder, offset);
    build_column(ui, holder, shown.member, shown.slot, !reuse);
    figures.emplace_back(shown.member.uuid, holder);
  }
  state.figures = std::move(figures);
  // The full list is stored, members beyond kShown included, since plan compares full lists.
  state.members = members;
}

void fill_model(Ui& ui, NodeId root, NodeId layer, LobbyState& state) {
  fill_model(ui, root, layer, state, current_members());
}

NodeId show(Ui& ui, NodeId stage) {
  const NodeId layer = ui.stack_pane({});
  ui.add_class(layer, "lobby-members");
  ui.set_min_size(layer, 0, 0);
  pass_empty_area(ui, layer);
  // The order matters twice: the layer is drawn behind the stage, and respread looks for it as the
  // first child.
  const NodeId root = ui.stack_pane({layer, stage});
  ui.add_class(root, "lobby");
  ui.set_min_height(root, 0);
  ui.set_vgrow(root, kGrowAlways);
  // Shared with the chat listener's closure, which outlives this call and fills from the same
  // state.
  auto state = std::make_shared<LobbyState>();

  ui.on(root, dori_ui::event::kWidthChanged, [layer](Ui& u, NodeId r) { spread(u, r, layer); });
  if (const app::AppPtr app = app::app()) {
    app->add_party_chat_listener(ui, root, std::make_shared<const std::function<void(Ui&)>>([root, layer, state](Ui& u) {
                                   if (u.live(root)) fill_model(u, root, layer, *state);
                                 }));
  }
  const std::uint64_t listener = listen_for_emotes(ui, root);
  // The listener goes once the lobby has been in a window and is no longer.
  auto shown = std::make_shared<bool>(false);
  // A change of scene can come before the lobby was first in a window; the flag keeps that one
  // from dropping the listener.
  ui.on(root, dori_ui::event::kSceneChanged, [listener, shown](Ui& u, NodeId r) {
    if (u.window_of(r)) {
      *shown = true;
    } else if (*shown) {
      *shown = false;
      if (const auto social = social_client()) social->remove_entry(listener);
    }
  });
  // Before the first layout the root has no width, so the slots stand at the default spacing until
  // the width change spreads them.
  fill_model(ui, root, layer, *state);
  return root;
}

// Looks the id up exactly as written; figures_of is the lookup that folds ids.
std::optional<NodeId> cached_figure(const Ui& ui, std::string_view member_id) {
  const auto& table = figure_table();
  const auto it = table.find(std::string(member_id));
  if (it == table.end() || !holds(ui, it->second)) return std::nullopt;
  return it->second.node;
}

// Both sides are folded, so an id spelled in another way still matches. As the table keeps the
// spellings apart, one member can have more than one figure here.
std::vector<NodeId> figures_of(const Ui& ui, std::string_view member_id) {
  const std::string key = dori_net::social::party::folded_id(member_id);
  std::vector<NodeId> out;
  for (const auto& [id, entry] : figure_table()) {
    if (dori_net::social::party::folded_id(id) == key && holds(ui, entry)) out.push_back(entry.node);
  }
  return out;
}

void wave_once(Ui& ui, std::string_view member_id, NodeId figure) {
  // The order counts: a figure already gone must not use up the member's one wave. The insert both
  // tests and records it.
  if (!ui.live(figure) || !waved().insert(std::string(member_id)).second) return;
  figure::wave(ui, figure);
}

void reveal_member(Ui& ui, NodeId box, const LobbyMember& member, NodeId figure) {
  ui.set_min_size(figure, 0, 0);
  // One mark goes to the node and to the table before the figure is shown, so cached_figure finds
  // it from here on. An older figure of the same id loses its entry.
  auto mark = std::make_shared<FigureMark>();
  ui.set_data(figure, mark);
  figure_table().insert_or_assign(member.uuid, FigureEntry{figure, std::move(mark)});
  ui.detach(figure);
  ui.replace_children(box, {figure});
  // Hidden and 24 lower before the animation starts, matching its start values; the wave waits
  // until the figure has risen.
  ui.set_opacity(figure, 0);
  ui.set_translate_y(figure, 24);
  run_together(ui,
               {ui.fade(figure, 0, 1.0, kRevealFadeMs),
                with_interpolator(ui, ui.translate_to(figure, {std::nullopt, 24}, {std::nullopt, 0}, kRevealRiseMs),
                                  anim::Interpolator::spline_of(0.2, 0.9, 0.2, 1.0))},
               0, [id = member.uuid, figure](Ui& u) { wave_once(u, id, figure); });
}

void place_figure(Ui& ui, NodeId box, const LobbyMember& member, std::optional<NodeId> figure) {
  if (!ui.live(box)) {
    // Nothing else holds the figure yet: it has no parent and no table entry, so it would stay
    // behind unused if it were not destroyed here.
    if (figure) ui.destroy(*figure);
    return;
  }
  if (figure) {
    reveal_member(ui, box, member, *figure);
    return;
  }
  ui.replace_children(box, {head_fallback(ui, member)});
}

// A sender without a live figure gives an empty list, and the emote is dropped.
void play_party_emote(Ui& ui, std::string_view from, std::string_view emote) {
  for (const NodeId figure : figures_of(ui, from)) figure::play_emote(ui, figure, emote);
}

std::optional<std::pair<std::string, std::string>> emote_of(std::string_view kind, const dori_core::Json& payload) {
  if (kind != "party_emote" || !payload.is_object()) return std::nullopt;
  const auto from = payload.find("from");
  const auto name = payload.find("name");
  if (from == payload.end() || name == payload.end() || !from->is_string() || !name->is_string()) return std::nullopt;
  // The length is counted in bytes. A name of exactly kLongestEmoteName passes; a longer one is
  // refused as a whole, not cut.
  if (name->get_ref<const std::string&>().size() > kLongestEmoteName) return std::nullopt;
  return std::pair{from->get<std::string>(), name->get<std::string>()};
}

std::uint64_t listen_for_emotes(Ui& ui, NodeId lobby) {
  const std::uint64_t id = dori_net::social::next_listener_id();
  const auto social = social_client();
  // The id is returned even without a client, so show can set up its handler the same way in both
  // cases.
  if (!social) return id;
  // Party emotes come with the party's events; this runs off the UI thread
  // and only posts. A lobby gone without leaving a window (never shown)
  // drops the listener at the next event.
  // A member's emote plays only when the catalogue knows it (looked up
  // here: the catalogue may be read from its file).
  social->add_party_listener(id, [id, lobby, wake = ui.waker(),
                                  env = app::app()->env()](const dori_net::social::PartyEvent& event) {
    std::optional<std::pair<std::string, std::string>> texts = emote_of(event.kind, event.payload);
    if (texts && !dori_core::data::emotes::find(env, texts->second)) texts.reset();
    // Posted even when there is no emote to play, because the check for a gone lobby can only be
    // made on the UI thread and any party event should bring it about. The texts are moved in, as
    // the event ends with this call.
    wake.post([id, lobby, texts = std::move(texts)](Ui& u) {
      if (!u.live(lobby)) {
        if (const auto client = social_client()) client->remove_entry(id);
      } else if (texts) {
        play_party_emote(u, texts->first, texts->second);
      }
    });
  });
  return id;
}

}  // namespace dori_launcher::screens::home::party_lobby
