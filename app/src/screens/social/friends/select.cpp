#include "dori/launcher/screens/social/friends/select.hpp"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "dori/core/modrinth/request.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/social/friends/chat.hpp"
#include "dori/launcher/screens/social/friends/list.hpp"
#include "dori/launcher/screens/social/friends/page.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/ui/ui.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::social::friends {
namespace {

using dori_net::social::Message;
using dori_ui::ui::Ui;

constexpr auto kConversationLimit = std::chrono::seconds(15);

// The drawer can be swapped in place: the row holds the body and a drawer
// and is on screen.
bool can_swap(const Ui& ui, const std::optional<NodeId>& chat_host) {
  return chat_host && ui.window_of(*chat_host) && ui.children(*chat_host).size() >= 2;
}

// The friend's messages are read: the held count goes to nothing, and so
// does the badge of the friend's row and the rail's dot.
void clear_unread(Ui& ui, NodeId host, const std::string& uuid) {
  if (const std::shared_ptr<dori_net::social::Social> social = parts::social_client()) {
    auto shared = social->lock_state();
    if (shared->state) {
      for (dori_net::social::Friend& f : shared->state->friends) {
        if (f.uuid == uuid) f.unread = 0;
      }
    }
  }
  for (const NodeId row : ui.lookup_all(host, ".friend-row")) {
    if (row_friend(ui, row) != uuid) continue;
    for (const NodeId badge : ui.lookup_all(row, ".unread-badge")) ui.destroy(badge);
  }
  shell::nav_rail::refresh_friends_badge(app::app(), ui);
}

}  // namespace

std::optional<std::string> load_conversation(dori_net::social::Social& social, const std::string& uuid) {
  if (social.flag()) return std::nullopt;
  auto reply = dori_net::social::api::get_with_timeout(
      social, "/v1/social/messages?with=" + dori_core::modrinth::form_encode(uuid), kConversationLimit);
  constexpr const char* kUnexpected = "unexpected answer: messages";
  if (!reply) {
    // A reply that is no JSON object is as unexpected as one without the list.
    const dori_net::social::ServiceError& error = reply.error();
    if (error.kind == dori_net::social::ServiceError::Kind::Message && error.body.starts_with("unexpected answer")) {
      return kUnexpected;
    }
    return dori_net::social::error_text(error);
  }
  const auto list = reply->is_object() ? reply->find("messages") : reply->end();
  if (!reply->is_object() || list == reply->end() || !list->is_array()) return kUnexpected;
  // Only the newest messages are kept: the older ones are not read.
  const std::size_t from = list->size() - std::min(list->size(), dori_net::social::kConversationWindow);
  std::vector<Message> messages;
  messages.reserve(list->size() - from);
  for (std::size_t i = from; i < list->size(); ++i) {
    dori::Result<Message> message = Message::from_json((*list)[i]);
    if (!message) return message.error().text();
    messages.push_back(std::move(*message));
  }
  social.lock_state()->replace_conversation(uuid, std::move(messages));
  return std::nullopt;
}

std::optional<std::string> mark_read(dori_net::social::Social& social, const std::string& uuid) {
  return social.request("/v1/social/read", dori_core::Json{{"uuid", uuid}});
}

void read_conversation(Ui& ui, NodeId host, const std::string& uuid) {
  const std::shared_ptr<dori_net::social::Social> social = parts::social_client();
  if (!social) return;
  widgets::background(
      ui, [social, uuid] { return mark_read(*social, uuid); },
      [host, uuid](Ui& u, const std::optional<std::string>& failure) {
        if (failure) return;
        clear_unread(u, host, uuid);
      });
}

void keep_open_chat_read(Ui& ui, NodeId host) {
  const std::shared_ptr<ViewCell> view = view_of(ui, host);
  const std::shared_ptr<dori_net::social::Social> social = parts::social_client();
  if (!view || !social) return;
  std::string uuid;
  {
    const auto v = view->borrow();
    if (!v->chat_open || !v->selected) return;
    uuid = *v->selected;
  }
  const std::optional<dori_net::social::Friend> shown = social->find_friend(uuid);
  if (!shown || shown->unread <= 0) return;
  clear_unread(ui, host, uuid);
  read_conversation(ui, host, uuid);
}

void select(Ui& ui, const std::string& uuid, NodeId host) {
  const std::shared_ptr<ViewCell> view = view_of(ui, host);
  if (!view) return;
  bool first_time = false;
  {
    auto v = view->borrow_mut();
    v->drawer_shown = v->drawer_shown && v->chat_open;
    v->chat_open = true;
    v->selected = uuid;
    v->chat_draft.clear();
    first_time = v->loaded.insert(uuid).second;
  }
  const std::shared_ptr<dori_net::social::Social> social = parts::social_client();
  if (social && first_time) {
    widgets::background(
        ui, [social, uuid] { return load_conversation(*social, uuid); },
        [host, uuid](Ui& u, const std::optional<std::string>& failure) {
          const std::shared_ptr<ViewCell> later = view_of(u, host);
          if (!later) return;
          {
            auto v = later->borrow_mut();
            v->messages.reset();  // the history replaced what the drawer shows
            // A failed load is said in the drawer and tried again at the next selection.
            if (failure) {
              v->loaded.erase(uuid);
              v->load_failed.insert(uuid);
            } else {
              v->load_failed.erase(uuid);
            }
          }
          queue_chat_refresh(u, host);
        });
  }
  const std::optional<dori_net::social::Friend> chosen = social ? social->find_friend(uuid) : std::nullopt;
  if (social && !(chosen && chosen->unread <= 0)) read_conversation(ui, host, uuid);

  const std::optional<dori_net::social::State> snapshot = social ? social->snapshot() : std::nullopt;
  std::optional<NodeId> body;
  std::optional<NodeId> chat_host;
  {
    const auto v = view->borrow();
    body = v->body;
    chat_host = v->chat_host;
  }
  if (!snapshot || !body || !social->find_friend(uuid) || !ui.window_of(*body)) {
    render(ui, host);
    return;
  }
  for (const NodeId row : ui.lookup_all(host, ".friend-row")) {
    if (const std::optional<std::string> id = row_friend(ui, row)) ui.toggle_class(row, "friend-row-selected", *id == uuid);
  }
  const NodeId drawer = chat_drawer(ui, host, *snapshot);
  if (chat_host && ui.live(*chat_host)) {
    const std::vector<NodeId> kids = ui.children(*chat_host);
    if (kids.size() > 1 && kids.front() == *body) {
      replace_chat_column(ui, *chat_host, drawer);
      return;
    }
  }
  const NodeId row = ui.hbox({}, 16);
  ui.set_hgrow(*body, parts::kAlways);
  ui.detach(*body);
  ui.insert_child(row, Ui::kEnd, *body);
  ui.insert_child(row, Ui::kEnd, drawer);
  ui.replace_children(host, {row});
  view->borrow_mut()->chat_host = row;
  dori_ui::glass::refresh_glass(ui, drawer, 0);
}

void refresh_chat(Ui& ui, NodeId host) {
  const std::shared_ptr<ViewCell> view = view_of(ui, host);
  if (!view || view->borrow()->left) return;
  bool rebuild_pending = false;
  bool open = false;
  std::optional<NodeId> chat_host;
  {
    auto v = view->borrow_mut();
    v->chat_refresh_queued = false;
    rebuild_pending = v->rebuild_queued;
    open = v->chat_open;
    chat_host = v->chat_host;
  }
  const std::shared_ptr<dori_net::social::Social> social = parts::social_client();
  const std::optional<dori_net::social::State> snapshot = social ? social->snapshot() : std::nullopt;
  if (rebuild_pending || !snapshot || !open || !can_swap(ui, chat_host)) {
    queue_rebuild(ui, host);
    return;
  }
  if (append_messages(ui, host, *snapshot)) return;
  replace_chat_column(ui, *chat_host, chat_drawer(ui, host, *snapshot));
}

}  // namespace dori_launcher::screens::social::friends
