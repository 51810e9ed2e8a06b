#include "dori/launcher/screens/social/friends/page.hpp"

#include <mutex>
#include <utility>

#include "dori/launcher/app/free_in_steps.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/social/friends/actions.hpp"
#include "dori/launcher/screens/social/friends/chat.hpp"
#include "dori/launcher/screens/social/friends/list.hpp"
#include "dori/launcher/screens/social/friends/select.hpp"
#include "dori/launcher/screens/social/party/section.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::social::friends {
namespace {

using dori_ui::css::Pos;
using dori_ui::ui::Ui;
using MessagePair = std::optional<std::pair<std::string, std::string>>;
using namespace parts;

// The social client's listener: it runs on any thread and only hands the
// event's kind and ids to the UI thread.
struct ChangeListener {
  ChangeListener(dori_ui::app::Wake w, NodeId r, std::uint64_t i) : wake(std::move(w)), root(r), id(i) {}
  std::mutex mutex;
  dori_ui::app::Wake wake;
  NodeId root;
  std::uint64_t id;
};

void listen(const std::shared_ptr<dori_net::social::Social>& social, std::shared_ptr<ChangeListener> listener) {
  const std::uint64_t id = listener->id;
  social->add_event_listener(id, [listener = std::move(listener)](const dori_net::social::Event& event) {
    const std::lock_guard lock(listener->mutex);
    MessagePair pair;
    if (event.message) pair.emplace(event.message->from, event.message->to);
    (void)listener->wake.post(dori_ui::app::Task{
        [kind = event.type, pair = std::move(pair), root = listener->root, id = listener->id](Ui& u) {
          if (!u.live(root)) {
            // A page that was built but never shown has no one else to stop it.
            if (const auto client = social_client()) client->remove_event_listener(id);
            return;
          }
          on_social_event(u, root, kind, pair);
        },
        "dori_launcher::screens::social::friends::build::{{closure}}::{{closure}}"});
  });
}

// Once the page was in a window and is taken out, its listener goes and
// the page is marked as left.
void remove_listener_when_detached(Ui& ui, NodeId root, std::uint64_t id) {
  auto was_attached = std::make_shared<bool>(false);
  ui.on(root, dori_ui::event::kSceneChanged, [root, id, was_attached](Ui& u, NodeId) {
    const std::shared_ptr<ViewCell> view = view_of(u, root);
    if (u.window_of(root)) {
      *was_attached = true;
      if (view) view->borrow_mut()->left = false;
    } else if (*was_attached) {
      if (const auto social = social_client()) social->remove_event_listener(id);
      if (view) view->borrow_mut()->left = true;
    }
  });
}

NodeId party_column(Ui& ui) {
  const NodeId pane = ui.scroll_pane(party::build(ui));
  // The section takes the column's height while its parts fit in it.
  ui.set_fit_to_width(pane);
  ui.set_fit_to_height(pane);
  ui.set_hbar_policy(pane);
  ui.set_vgrow(pane, kAlways);
  ui.set_min_width(pane, 320);
  ui.set_pref_width(pane, 360);
  ui.set_max_width(pane, 380);
  const NodeId column = ui.vbox({label(ui, {"t-title-sm"}, "Party"), pane}, 14);
  ui.set_padding(column, {0, 0, 0, 24});
  ui.set_style(column, "-fx-border-color: transparent transparent transparent -dori-hairline; -fx-border-width: 0 0 0 1;");
  return column;
}

// The newest page's view record, with the serial of its UI, the page row
// showing it and the player it was built for: it outlives the page's nodes,
// so a page built over it (the page shown built again, or the released one
// by the restore after an idle release) comes back as the player left it.
struct Newest {
  std::uint64_t ui = 0;
  std::optional<NodeId> page;
  std::optional<std::string> player;
  std::shared_ptr<ViewCell> view;
};
thread_local Newest t_newest;

// What the player left on the page: the open chat and its draft, the text
// typed to add a friend, where the list was scrolled to and the last line
// said. The rest belongs to the old page's nodes.
void carry_over(const View& from, View& to) {
  to.selected = from.selected;
  to.chat_open = from.chat_open;
  to.drawer_shown = from.drawer_shown;
  to.chat_draft = from.chat_draft;
  to.add_text = from.add_text;
  to.add_field_focused = from.add_field_focused;
  to.list_scroll = from.list_scroll;
  to.notice = from.notice;
  to.notice_is_error = from.notice_is_error;
  to.loaded = from.loaded;
  to.load_failed = from.load_failed;
}

// Whether the add-friend field of the last render is to get the focus back:
// yes when it has it, no when it is on screen without it; off screen the
// last decision stands.
void note_field_focus(const Ui& ui, View& view) {
  if (!view.add_field || !ui.live(*view.add_field)) return;
  const std::optional<std::size_t> window = ui.window_of(*view.add_field);
  if (!window) return;
  view.add_field_focused = ui.focused_node(*window) == view.add_field;
}

void only_child(Ui& ui, NodeId host, NodeId child) { ui.replace_children(host, {child}); }

std::optional<std::string> player_of(const app::App& app) {
  const std::optional<dori_net::auth::session::MinecraftSession> account = app.account();
  return account ? std::optional(account->uuid) : std::nullopt;
}

// The view record a page built now carries over: the newest page's, when
// a reload builds this one over it (or the restore over the released one)
// in the same UI for the same player. Another player's draft never shows,
// and a page opened anew starts empty.
std::shared_ptr<ViewCell> replaced_view(const app::App& app, const Ui& ui, const std::optional<std::string>& player) {
  if (t_newest.ui != ui.serial() || !t_newest.view || t_newest.player != player) return nullptr;
  const bool shown = t_newest.page && app.state().borrow()->last_page == t_newest.page;
  return (shown && app.reloading_page()) || app.restoring_page() ? t_newest.view : nullptr;
}

// Sets the view's pending flag; false when there is no view or a task of
// that kind is pending already.
bool mark_queued(const Ui& ui, NodeId root, bool View::*pending) {
  const std::shared_ptr<ViewCell> view = view_of(ui, root);
  if (!view) return false;
  auto v = view->borrow_mut();
  return !std::exchange((*v).*pending, true);
}

constexpr double kHeaderGap = 14;
constexpr double kSpacerWidth = 8;

// The add-friend field and its button move to a line of their own under the
// header while the column is too narrow for one line (a chat drawer beside a
// small window), and back once it fits: nothing covers the drawer.
void wrap_header_when_narrow(Ui& ui, NodeId column, NodeId header) {
  const std::vector<NodeId> parts = ui.children(header);
  if (parts.size() != 3) return;
  const NodeId title = parts[0];
  const NodeId right = parts[2];
  const std::vector<NodeId> halves = ui.children(right);
  if (halves.size() != 2) return;
  const NodeId status = halves[0];
  const NodeId field_row = halves[1];
  ui.on(column, dori_ui::event::kWidthChanged, [title, right, status, field_row](Ui& u, NodeId self) {
    const dori_ui::node::Node* n = u.node(self);
    const dori_ui::node::Node* f = u.node(field_row);
    if (!n || !f) return;
    const double one_line = u.compute_size(title, 1, 0, -1) + kSpacerWidth + u.compute_size(status, 0, 0, -1) +
                            u.compute_size(field_row, 0, 0, -1) + 3 * kHeaderGap;
    const bool in_header = f->parent == right;
    if (n->width < one_line && in_header) {
      u.insert_child(self, 1, field_row);
    } else if (n->width >= one_line && !in_header) {
      u.insert_child(right, Ui::kEnd, field_row);
    }
  });
}

}  // namespace

std::shared_ptr<ViewCell> view_of(const Ui& ui, NodeId node) { return ui.data_of<ViewCell>(node); }

std::shared_ptr<ViewCell> attach_view(Ui& ui, NodeId root) {
  auto view = std::make_shared<ViewCell>();
  ui.set_data(root, view);
  return view;
}

bool& party_requested() {
  thread_local bool requested = false;
  return requested;
}

bool& blocked_expanded() {
  thread_local bool expanded = false;
  return expanded;
}

bool party_column_shown(double row_width, bool opened_as_party) {
  return opened_as_party || row_width > kPartyColumnWidth;
}

void queue_rebuild(Ui& ui, NodeId root) {
  if (!mark_queued(ui, root, &View::rebuild_queued)) return;
  ui.post_task(
      [root](Ui& u) {
        const std::shared_ptr<ViewCell> later = view_of(u, root);
        if (!later) return;
        later->borrow_mut()->rebuild_queued = false;
        render(u, root);
      },
      "dori_launcher::screens::social::friends::queue_rebuild::{{closure}}");
}

void queue_chat_refresh(Ui& ui, NodeId root) {
  if (!mark_queued(ui, root, &View::chat_refresh_queued)) return;
  ui.post_task([root](Ui& u) { refresh_chat(u, root); },
               "dori_launcher::screens::social::friends::queue_chat_refresh::{{closure}}");
}

void replace_chat_column(Ui& ui, NodeId host, NodeId drawer) {
  const std::vector<NodeId> kids = ui.children(host);
  if (kids.size() < 2) return;
  ui.replace_children(host, {kids.front(), drawer});
  dori_ui::glass::refresh_glass(ui, drawer, 0);
}

void build(const app::AppPtr& app, Ui& ui) {
  app->set_page_fn(&build);
  const NodeId root = ui.stack_pane({});
  const std::shared_ptr<ViewCell> view = attach_view(ui, root);
  const std::optional<std::string> player = player_of(*app);
  if (const std::shared_ptr<ViewCell> from = replaced_view(*app, ui, player)) {
    note_field_focus(ui, *from->borrow_mut());
    carry_over(*from->borrow(), *view->borrow_mut());
  }
  t_newest = Newest{ui.serial(), std::nullopt, player, view};
  const std::uint64_t id = dori_net::social::next_listener_id();
  if (app->net() && app->net()->social) {
    listen(app->net()->social, std::make_shared<ChangeListener>(ui.waker(), root, id));
  }
  remove_listener_when_detached(ui, root, id);
  render(ui, root);

  const NodeId column = party_column(ui);
  ui.set_hgrow(root, kAlways);
  const NodeId row = ui.hbox({root, column}, 24);
  t_newest.page = row;
  ui.add_class(row, "page");
  const bool as_party = std::exchange(party_requested(), false);
  ui.on(row, dori_ui::event::kWidthChanged, [column, as_party](Ui& u, NodeId self) {
    const dori_ui::node::Node* n = u.node(self);
    u.set_visible(column, party_column_shown(n ? n->width : 0, as_party));
  });
  shell::nav_rail::set_active(app, ui, "friends");
  // Nothing of the page goes into another page: the page it replaces by a
  // rebuild, and this one once it leaves, are freed over the frames after
  // (a page of 200 friends is about 4,600 nodes).
  app::free_replaced_page_in_steps();
  app->set_content(ui, row);
}

void render(Ui& ui, NodeId host) {
  const std::shared_ptr<ViewCell> view = view_of(ui, host);
  if (!view || view->borrow()->left) return;
  {
    auto v = view->borrow_mut();
    note_field_focus(ui, *v);
    v->add_field.reset();
    v->chat_host.reset();
    v->body.reset();
  }
  const app::AppPtr app = app::app();
  const std::shared_ptr<dori_net::social::Social> social = social_client();
  if (!app->account() && !(social && social->flag())) {
    only_child(ui, host,
               empty_card(ui, "Sign in to use Friends",
                          "Friends, messages and \"join friend\" use your Minecraft account.",
                          CardButton{"Sign In", [](Ui& u) { account::sign_in::open_and_start(app::app(), u); }}));
    return;
  }
  const std::optional<dori_net::social::State> snapshot = social ? social->snapshot() : std::nullopt;
  if (!snapshot) {
    only_child(ui, host,
               empty_card(ui, "Connecting to Dori Network...", social ? social->status_text() : std::string(),
                          std::nullopt));
    return;
  }
  const NodeId header = me_and_add(ui, host, view, *snapshot);
  const NodeId list = friend_list(ui, host, *snapshot);
  ui.set_vgrow(list, kAlways);
  const NodeId left = ui.vbox({header, list}, 16);
  ui.set_min_width(left, 0);
  wrap_header_when_narrow(ui, left, header);
  bool chat = false;
  {
    auto v = view->borrow_mut();
    v->body = left;
    chat = v->chat_open && v->selected && social->find_friend(*v->selected);
  }
  if (chat) {
    const NodeId drawer = chat_drawer(ui, host, *snapshot);
    ui.set_hgrow(left, kAlways);
    const NodeId row = ui.hbox({left, drawer}, 16);
    only_child(ui, host, row);
    view->borrow_mut()->chat_host = row;
  } else {
    only_child(ui, host, left);
  }
  // The window's walk after the frame's layout frosts the groups and the
  // drawer; a walk here, before the page is placed, would go over every
  // row again.
  if (!ui.window_of(host)) return;
  dori_ui::glass::refresh_glass(ui, host, 0);
}

NodeId me_and_add(Ui& ui, NodeId host, const std::shared_ptr<ViewCell>& view, const dori_net::social::State& snapshot) {
  const NodeId title = label(ui, {"t-title"}, "Friends");
  ui.set_min_width(title, kUsePref);
  const NodeId spacer = ui.region();
  ui.set_hgrow(spacer, kAlways);
  ui.set_min_width(spacer, 8);

  const bool invisible = snapshot.me && snapshot.me->invisible;
  const NodeId status = label(ui, {"t-muted"}, invisible ? "You appear offline" : "You're online");
  ui.set_min_width(status, kUsePref);
  const NodeId square = ui.region();
  ui.add_class(square, "status-square");
  if (invisible) ui.add_class(square, "status-square-off");
  ui.set_graphic(status, square);
  ui.set_graphic_text_gap(status, 8);

  const NodeId toggle = button(ui, invisible ? "Go online" : "Hide me", {"ghost-button", "button-sm"});
  ui.set_graphic(toggle, icon(ui, invisible ? "eye" : "lock", "#E4E4E8", 13, 1.9));
  set_tooltip(ui, toggle,
              invisible ? "Let friends see you're online and where you play"
                        : "Appear offline to all friends - stays that way until you switch back, also in game");
  on_action(ui, toggle, [host, invisible](Ui& u) { toggle_visibility(u, host, invisible); });

  std::string typed;
  bool focus = false;
  {
    const auto v = view->borrow();
    typed = v->add_text;
    focus = v->add_field_focused;
  }
  const NodeId field = ui.text_field(typed, false, "text-field", "TextField");
  ui.set_id(field, "add-friend");
  ui.set_input_prompt(field, "Add by username");
  view->borrow_mut()->add_field = field;
  ui.on(field, dori_ui::event::kTextChanged, [host](Ui& u, NodeId self) {
    if (const std::shared_ptr<ViewCell> v = view_of(u, host)) v->borrow_mut()->add_text = u.text(self);
  });
  if (focus) focus_at_end_later(ui, field, "dori_launcher::screens::social::friends::me_and_add::{{closure}}");
  ui.set_pref_width(field, 220);
  ui.set_min_width(field, 140);
  ui.set_hgrow(field, kNever);

  const NodeId add = button(ui, "Add", {"primary-button"});
  ui.set_graphic(add, icon(ui, "user-plus", "#FFFFFF", 14, 1.9));
  for (const NodeId trigger : {add, field}) on_action(ui, trigger, [field, host](Ui& u) { add_friend(u, field, host); });

  const NodeId field_row = ui.hbox({field, add}, 8);
  const NodeId status_row = ui.hbox({status, toggle}, 8);
  ui.set_alignment(status_row, Pos::CenterLeft);
  const NodeId right = ui.hbox({status_row, field_row}, 14);
  ui.set_alignment(right, Pos::CenterLeft);
  const NodeId row = ui.hbox({title, spacer, right}, 14);
  ui.set_alignment(row, Pos::CenterLeft);
  return row;
}

void close_conversation(Ui& ui, NodeId host) {
  const std::shared_ptr<ViewCell> view = view_of(ui, host);
  if (!view) return;
  view->borrow_mut()->chat_open = false;
  render(ui, host);
}

void toggle_blocked(Ui& ui, NodeId host) {
  if (!view_of(ui, host)) return;
  blocked_expanded() = !blocked_expanded();
  render(ui, host);
}

void on_social_event(Ui& ui, NodeId host, const std::string& kind, const MessagePair& pair) {
  const std::shared_ptr<ViewCell> view = view_of(ui, host);
  if (!view) return;
  std::optional<std::string> selected;
  bool chat_shown = false;
  {
    const auto v = view->borrow();
    selected = v->selected;
    chat_shown = v->chat_open && v->chat_host.has_value();
  }
  const bool message = kind == "message";
  if (message && pair && selected && (*selected == pair->first || *selected == pair->second)) {
    read_conversation(ui, host, *selected);
  }
  keep_open_chat_read(ui, host);
  shell::nav_rail::refresh_friends_badge(app::app(), ui);
  if (message && chat_shown) {
    queue_chat_refresh(ui, host);
  } else {
    queue_rebuild(ui, host);
  }
}

}  // namespace dori_launcher::screens::social::friends
