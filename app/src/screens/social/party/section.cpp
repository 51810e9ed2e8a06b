#include "dori/launcher/screens/social/party/section.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "../friends/parts.hpp"
#include "dori/clock.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/social/party/column.hpp"
#include "dori/launcher/screens/social/party/members.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/thread.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pieces.hpp"

namespace dori_launcher::screens::social::party {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace parts = friends::parts;

constexpr const char* kNoVoice = "Voice chat isn't running";
constexpr std::int64_t kHeardFloorMs = 6000;

// What ends with the section: its party listener, the poll, and the two
// labels of the record that may hang outside the tree.
struct Life {
  std::shared_ptr<std::atomic<bool>> alive;
  // Weak: the social client holds the listener that holds this record.
  std::weak_ptr<dori_net::social::Social> social;
  std::uint64_t listener = 0;
  NodeId status_line;
  NodeId voice_line;
  bool seen = false;
  bool ended = false;
};

void end(Ui& ui, Life& life, NodeId root) {
  if (std::exchange(life.ended, true)) return;
  if (const auto social = life.social.lock()) {
    social->remove_entry(life.listener);
    social->remove_event_listener(life.listener);
  }
  life.alive->store(false);
  // A label placed in the section goes with it; one left outside is freed here.
  for (const NodeId label : {life.status_line, life.voice_line}) {
    if (!ui.live(label)) continue;
    bool inside = false;
    for (std::optional<NodeId> at = label; at && ui.live(*at); at = ui.node(*at)->parent) {
      if (*at == root) inside = true;
    }
    if (!inside) ui.destroy(label);
  }
}

// The social client calls this from its party notifications; it only hands
// a rebuild to the UI thread, in the order of the calls.
struct PartyListener {
  PartyListener(dori_ui::app::Wake w, NodeId r, std::shared_ptr<Life> l)
      : wake(std::move(w)), root(r), life(std::move(l)) {}
  std::mutex mutex;
  dori_ui::app::Wake wake;
  NodeId root;
  std::shared_ptr<Life> life;
};

void on_party_changed(const std::shared_ptr<PartyListener>& listener) {
  const std::lock_guard lock(listener->mutex);
  (void)listener->wake.post(dori_ui::app::Task{
      [root = listener->root, life = listener->life](Ui& u) {
        const ViewPtr view = view_of(u, root);
        if (!view) {
          // A section that was never shown has no one else to end it.
          end(u, *life, root);
          return;
        }
        rebuild(u, view);
      },
      "dori_launcher::screens::social::party::on_party_changed::{{closure}}"});
}

// The social client's other events tell of the friends (their presence,
// requests, the list): the invite chips are built again from them. Messages
// change no chip.
void on_friends_event(const std::shared_ptr<PartyListener>& listener, const dori_net::social::Event& event) {
  if (event.type == "message") return;
  const std::lock_guard lock(listener->mutex);
  (void)listener->wake.post(dori_ui::app::Task{
      [root = listener->root](Ui& u) { refresh_invite_picker(u, view_of(u, root)); },
      "dori_launcher::screens::social::party::on_friends_event::{{closure}}"});
}

// Once shown and then taken out of every window, the section ends.
void on_tree_change(Ui& ui, NodeId root, const std::shared_ptr<Life>& life) {
  if (ui.window_of(root)) {
    life->seen = true;
  } else if (life->seen) {
    end(ui, *life, root);
  }
}

void on_width(Ui& ui, const ViewPtr& view) {
  Relayout relayout;
  {
    relayout = *view->relayout.borrow();
  }
  if (relayout) (*relayout)(ui);
}

}  // namespace

ViewPtr view_of(const Ui& ui, NodeId root) { return ui.data_of<PartyView>(root); }

std::string normalized_id(std::string_view id) {
  std::string out;
  out.reserve(id.size());
  for (const char c : id) {
    if (c != '-') out.push_back(c);
  }
  return dori_core::unicode_case::lower(out);
}

std::string voice_status_text() { return voice_status_text(voice::current()); }

std::string voice_status_text(const std::shared_ptr<voice::VoiceShared>& shared) {
  return shared ? voice::status_text(*shared) : std::string(kNoVoice);
}

bool someone_in_voice(const std::optional<Json>& party) {
  if (!party) return false;
  const Json* members = pieces::array(*party, "members");
  if (!members) return false;
  return std::any_of(members->begin(), members->end(), [](const Json& m) {
    const Json* state = pieces::object(m, "voiceState");
    return state && pieces::flag(*state, "connected");
  });
}

std::set<std::string> speaking_set(const Json& reply) {
  std::set<std::string> out;
  const Json* list = pieces::array(reply, "speaking");
  if (!list) return out;
  for (const Json& id : *list) {
    if (id.is_string()) out.insert(normalized_id(id.get_ref<const std::string&>()));
  }
  return out;
}

std::chrono::milliseconds poll_pause(bool in_voice, const std::shared_ptr<voice::VoiceShared>& shared,
                                     std::int64_t now_ms) {
  if (in_voice) return kFastPoll;
  if (!shared) return kSlowPoll;
  const std::lock_guard lock(shared->connection_mutex);
  const auto& connection = shared->connection;
  if (!connection || !connection->cells.alive->load()) return kSlowPoll;
  const std::int64_t window =
      std::max<std::int64_t>(kHeardFloorMs, 3 * static_cast<std::int64_t>(connection->keepalive_ms));
  return now_ms - connection->cells.last_heard_ms->load() < window ? kFastPoll : kSlowPoll;
}

void poll_voice(const PollRecord& record) {
  std::string posted_text;
  std::optional<std::set<std::string>> posted_set;
  while (record.alive->load()) {
    const std::shared_ptr<voice::VoiceShared> shared = record.voice ? record.voice() : nullptr;
    std::string text = voice_status_text(shared);
    if (text != posted_text) {
      (void)record.wake.post(dori_ui::app::Task{
          [text, root = record.root](Ui& u) { apply_voice_status(u, root, text); },
          "dori_launcher::screens::social::party::apply_voice_status"});
      posted_text = std::move(text);
    }

    const std::optional<Json> party =
        record.social ? dori_net::social::party::party_record(*record.social) : std::nullopt;
    const bool in_voice = someone_in_voice(party);
    std::set<std::string> speaking;
    if (in_voice && record.social && !record.social->flag()) {
      const auto reply = dori_net::social::api::get_with_timeout(*record.social, "/v1/voice/party", kVoicePartyLimit);
      if (reply) speaking = speaking_set(*reply);
    }
    if (!posted_set || *posted_set != speaking) {
      (void)record.wake.post(dori_ui::app::Task{
          [speaking, root = record.root](Ui& u) { apply_speaking(u, root, speaking); },
          "dori_launcher::screens::social::party::apply_speaking"});
      posted_set = std::move(speaking);
    }
    dori::clock::sleep(poll_pause(in_voice, shared, dori::clock::now_millis()));
  }
}

void apply_voice_status(Ui& ui, NodeId root, const std::string& text) {
  const ViewPtr view = view_of(ui, root);
  if (view && ui.live(view->voice_line)) ui.set_text(view->voice_line, text);
}

void apply_speaking(Ui& ui, NodeId root, std::set<std::string> speaking) {
  const ViewPtr view = view_of(ui, root);
  if (!view) return;
  view->speaking = std::move(speaking);
  RingMap rings;
  {
    rings = *view->voice_rings.borrow();
  }
  for (const auto& [id, ring] : rings) {
    if (!ui.live(ring.ring)) continue;
    ui.set_effect(ring.ring, view->speaking.count(id) ? pieces::ring_glow(ring.colour) : nullptr);
  }
}

NodeId build(Ui& ui) {
  const NodeId root = ui.vbox({}, 14);
  ui.add_class(root, "party-section");
  auto view = std::make_shared<PartyView>();
  view->root = root;
  view->status_line = parts::wrapped_label(ui, {"settings-row-hint"}, "");
  view->voice_line = parts::wrapped_label(ui, {"settings-row-hint"}, voice_status_text());
  ui.set_data(root, view);

  auto life = std::make_shared<Life>();
  life->alive = view->poll_alive;
  const std::shared_ptr<dori_net::social::Social> social = parts::social_client();
  life->social = social;
  life->status_line = view->status_line;
  life->voice_line = view->voice_line;
  if (social) {
    life->listener = dori_net::social::next_listener_id();
    auto listener = std::make_shared<PartyListener>(ui.waker(), root, life);
    social->add_party_listener(
        life->listener, [listener](const dori_net::social::PartyEvent&) { on_party_changed(listener); });
    social->add_event_listener(
        life->listener, [listener](const dori_net::social::Event& event) { on_friends_event(listener, event); });
  }

  PollRecord record{ui.waker(), life->alive, social, root, [] { return voice::current(); }};
  const dori::Status started = dori::thread::spawn_detached("party-voice-poll", [record] { poll_voice(record); });
  if (!started) std::fprintf(stderr, "party voice poll: %s\n", started.error().text().c_str());

  ui.on(root, dori_ui::event::kSceneChanged, [life](Ui& u, NodeId self) { on_tree_change(u, self, life); });
  ui.on(root, dori_ui::event::kWidthChanged, [view = std::weak_ptr<PartyView>(view)](Ui& u, NodeId) {
    if (const ViewPtr v = view.lock()) on_width(u, v);
  });
  rebuild(ui, view);
  return root;
}

}  // namespace dori_launcher::screens::social::party
