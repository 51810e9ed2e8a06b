#pragma once
// The one shared social object: the connection's status line, the game
// session, the social state, the party and its invites, the conversations,
// the presence loop's generation and flags, and the listener lists. Every
// guarded member is read and written under the social lock; no request,
// file write or listener call is made while it is held.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/auth/session_types.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/errors.hpp"
#include "dori/net/social/records.hpp"

namespace dori_net::social {

using EventListener = std::function<void(const Event&)>;
using PartyListener = std::function<void(const PartyEvent&)>;
// Takes the current game session and gives a refreshed copy (new Minecraft
// access token and expiry), or nothing when the refresh failed.
using Refresher = std::function<std::optional<auth::session::MinecraftSession>(const auth::session::MinecraftSession&)>;

// A conversation keeps its newest messages only, this many.
inline constexpr std::size_t kConversationWindow = 200;

// The members guarded by the social lock.
struct Shared {
  std::string status = "Not signed in";
  std::vector<dori_core::Json> invites;  // pending party invites
  std::optional<auth::session::MinecraftSession> game_session;
  std::optional<State> state;
  std::optional<dori_core::Json> party;  // the party object as the service describes it
  std::map<std::string, std::vector<Message>> conversations;  // by the other player's id
  std::uint64_t generation = 0;  // one higher after every stop
  std::int64_t inactive_since_ms = 0;
  bool connected = false;  // a presence loop should run
  bool inactive = false;   // the launcher window is not active
  bool idle_sent = false;  // the idle value of the last heartbeat that succeeded
  bool fixture_mode = false;  // filled with demo records; requests are not sent
  bool hold = false;  // account switches only store the session

  // The messages filed under a player id, created empty when absent.
  std::vector<Message>& conversation(const std::string& player_id) { return conversations[player_id]; }
  // Files the message under the player id unless one with its id is there
  // already; the oldest go past kConversationWindow.
  void file_message(const std::string& player_id, Message message);
  // The player's conversation as the service served it: its newest
  // kConversationWindow messages.
  void replace_conversation(const std::string& player_id, std::vector<Message> messages);
};

class Social : public std::enable_shared_from_this<Social> {
 public:
  // Holds the social lock while it lives.
  class Guard {
   public:
    Shared* operator->() const { return shared_; }
    Shared& operator*() const { return *shared_; }

   private:
    friend class Social;
    explicit Guard(Social& social) : lock_(social.lock_), shared_(&social.shared_) {}
    std::unique_lock<std::mutex> lock_;
    Shared* shared_;
  };

  static std::shared_ptr<Social> create(std::shared_ptr<const core::SharedCore> context,
                                        std::shared_ptr<store::StoreState> store, dori_net::http::Agent agent);

  Guard lock_state() { return Guard(*this); }
  const core::SharedCore& context() const { return *context_; }
  const std::shared_ptr<const core::SharedCore>& context_handle() const { return context_; }
  const std::shared_ptr<store::StoreState>& store() const { return store_; }
  const dori_net::http::Agent& agent() const { return agent_; }

  // Nothing while `connected` is set and the generation is the given one,
  // else Stopped.
  ServiceResult<void> is_current(std::uint64_t generation);
  // A copy of the first friend of the state with this id.
  std::optional<Friend> find_friend(const std::string& uuid);
  // The `uuid` of the state's own record.
  std::optional<std::string> self_id();

  // Sends `body` to `path` in the player's name; nothing on success, else one
  // sentence. In demo mode nothing is sent and the action counts as done.
  std::optional<std::string> request(std::string_view path, const dori_core::Json& body);

  // Listeners run on the UI thread in the order they were added; one id may
  // name several entries, and removing an id removes them all.
  void add_event_listener(std::uint64_t id, EventListener listener);
  void remove_event_listener(std::uint64_t id);
  void add_party_listener(std::uint64_t id, PartyListener listener);
  void remove_entry(std::uint64_t id);  // a party listener
  std::vector<std::shared_ptr<const EventListener>> event_listeners() const;
  std::vector<std::shared_ptr<const PartyListener>> party_listeners() const;

  // Inactive since the first report of inactivity; active clears the flag.
  void set_window_active(bool active);
  // Ends the presence loop: clears `connected`, raises the generation and
  // wakes a waiting loop.
  void stop_presence();
  // Demo records for the scripted mode: requests are not sent from now on.
  void load_demo(State state, std::map<std::string, std::vector<Message>> conversations);
  std::optional<State> snapshot();
  std::string status_text();
  bool flag();  // demo mode

  void install_refresher(Refresher refresher);
  std::shared_ptr<const Refresher> refresher() const;

  // Waits on the wake condition for at most `slice`; `guard` is released
  // while waiting.
  void wait_awake(Guard& guard, std::chrono::nanoseconds slice) { wake_.wait_for(guard.lock_, slice); }

  Social(std::shared_ptr<const core::SharedCore> context, std::shared_ptr<store::StoreState> store,
         dori_net::http::Agent agent);

 private:
  std::shared_ptr<const core::SharedCore> context_;
  std::shared_ptr<store::StoreState> store_;
  dori_net::http::Agent agent_;

  std::mutex lock_;
  std::condition_variable wake_;
  Shared shared_;

  mutable std::mutex event_listeners_mutex_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const EventListener>>> event_listeners_;
  mutable std::mutex party_listeners_mutex_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const PartyListener>>> party_listeners_;
  mutable std::mutex refresher_mutex_;
  std::shared_ptr<const Refresher> refresher_;
};

// Refreshes the party, then fetches GET /v1/social/state and, while the
// caller's generation is current, replaces the state with it and writes the
// visibility file. Stopped when the reply came too late.
ServiceResult<void> fetch_state(Social& social, std::uint64_t generation);

// A listener id no other listener of the process has had (any thread): the
// ids of both listener lists of every Social come from this one counter.
std::uint64_t next_listener_id();

// Replaces the service session token.
void set_session_token(const core::SharedCore& context, std::optional<std::string> token);

// The sentence of a failed social request: the service's own sentence, else
// one for its status. A bare code word of the service ("not_found") is never
// shown; `for_a_code_word`, when given, stands in for it.
std::string error_text(const ServiceError& error, std::string_view for_a_code_word = {});

// POST /v1/social/message {"to", "text"}.
std::optional<std::string> send_message(Social& social, const std::string& to, const std::string& text);

// GET /v1/staffpanel/launcher-status; nothing while signed out or on failure.
std::optional<dori_core::Json> staff_panel_status(Social& social);

// Writes config/social.json (when the config folder exists); never fails.
void write_visibility(const std::filesystem::path& data_dir, bool invisible);

}  // namespace dori_net::social
