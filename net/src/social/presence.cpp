/*
 * Runs the background loop that keeps one Social service signed in and passes what it learns to
 * the service's listeners. A round signs in when no session token is held, sends a heartbeat if
 * one is due, fetches the full state if needed and then polls for events. A failed round goes to
 * recover, which ends the loop or drops the state and pauses before the next round. The shared
 * state sits behind the Social lock, and a generation number tells an outdated loop to end. Code
 * checks run on threads of their own and share g_checks.
 */
#include "dori/net/social/presence.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "dori/ascii.hpp"
#include "dori/clock.hpp"
#include "dori/core/data/badges.hpp"
#include "dori/net/core/hooks.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/session.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/thread.hpp"
#include "requests.hpp"

namespace dori_net::social {

using auth::session::MinecraftSession;
using dori_core::Json;
using namespace std::chrono_literals;

namespace {

constexpr std::int64_t kHeartbeatEveryMs = 30'000;
// Idle begins strictly after this span: inactive since 1,000 ms, the player still counts as active
// at 181,000 and as idle from 181,001.
constexpr std::int64_t kIdleAfterMs = 180'000;
// A session that expires at 1,000,000 ms is renewed from 970,000 on, so that a login doesn't start
// with a token about to lapse.
constexpr std::int64_t kRefreshBeforeExpiryMs = 30'000;
// A wait wakes this often to look at the clock (tests move a fake one).
constexpr auto kWaitSlice = std::chrono::milliseconds(100);
// The largest answer to a website or staff panel code check: one code.
constexpr std::uint64_t kCodeReplyLimit = 64 << 10;

// True for the boolean true or a text reading "true" in any letter case.
bool truthy(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Numbers, null and containers read as false. The string test must come first, as get_ref needs
  // a value that really is a string.
  return value.is_string() && dori::ascii::equal_ignoring_case(value.get_ref<const std::string&>(), "true");
}

bool is_member_true(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && truthy(*it);
}

// One Loop serves one generation. since_ and last_heartbeat_ are used only by the thread inside
// run and need no lock; what others may read belongs in the locked state.
class Loop {
 public:
  Loop(std::shared_ptr<Social> social, std::uint64_t generation)
      : social_(std::move(social)), generation_(generation) {}

  void run() {
    for (;;) {
      if (!current()) return;
      // The address is asked for again each round, so a service that is off makes the loop look
      // again every ten seconds rather than end.
      if (!base_address(social_->context())) {
        set_status(*social_, "Dori Network is disabled in network.json");
        wait(*social_, generation_, 10'000ms);
        continue;
      }
      // A good round is followed by the next without a pause, so the pace rests on how long the
      // poll request takes.
      auto round = run_round();
      if (!round && !recover(round.error())) return;
    }
  }

 private:
  bool current() { return social_->is_current(generation_).ok(); }
  const std::filesystem::path& data_dir() const { return social_->context().env.data_dir; }

  void post(const std::string& type) { post_event(*social_, Event::make(type)); }

  ServiceResult<void> run_round() {
    if (!social_->context().token->get()) {
      if (auto signed_in = sign_in(); !signed_in) return signed_in;
    }
    if (auto beat = heartbeat(); !beat) return beat;
    bool seed = false;
    {
      auto guard = social_->lock_state();
      // since_ is 0 at the start, after a reset reply and after recover, and each of these calls
      // for a fresh state even if one is held.
      seed = !guard->state || since_ == 0;
    }
    if (seed) {
      if (auto fetched = fetch_state(*social_, generation_); !fetched) return fetched;
      {
        auto guard = social_->lock_state();
        // The lock was free since the fetch, so the state is tested again. A negative seq becomes
        // 0 before the cast, since -1 would turn into a huge unsigned number.
        since_ = guard->state ? static_cast<std::uint64_t>(std::max<std::int64_t>(guard->state->seq, 0)) : 0;
      }
      post("state");
    }
    return poll();
  }

  // Works on a clone of the game session taken under the lock, so the lock isn't held during the
  // refresh and login requests. Without a game session the round fails and recover tries again
  // later.
  ServiceResult<void> sign_in() {
    set_status(*social_, "Connecting...");
    std::optional<MinecraftSession> session;
    {
      auto guard = social_->lock_state();
      if (guard->game_session) session = guard->game_session->clone();
    }
    if (!session) return ServiceError::message("not signed in");
    if (dori::clock::now_millis() >= session->access_token_expires_at_epoch_millis - kRefreshBeforeExpiryMs) {
      auto refreshed = refresh_game_session(*social_, *session);
      if (!refreshed) return refreshed.error();
      session = std::move(*refreshed);
    }
    auto signed_in = login(*social_, generation_, *session);
    // The game token can be refused although its expiry lies ahead. A 401 or 403 therefore gets
    // one refresh and one more login; a second refusal is returned.
    if (!signed_in && signed_in.error().kind == ServiceError::Kind::Status &&
        (signed_in.error().status == 401 || signed_in.error().status == 403)) {
      auto refreshed = refresh_game_session(*social_, *session);
      if (!refreshed) return refreshed.error();
      signed_in = login(*social_, generation_, *refreshed);
    }
    if (!signed_in) return signed_in;

    set_status(*social_, "Connected");
    dori_system::connectivity::set_offline(false);
    spawn_code_check(social_, "/v1/web/pending", "web_code", "dori-web-code", "Dori website code");
    spawn_code_check(social_, "/v1/staffpanel/pending", "staff_code", "dori-staff-code", "Dori staff panel code");
    post("connected");
    return {};
  }

  ServiceResult<void> heartbeat() {
    const std::int64_t now = dori::clock::now_millis();
    bool idle = false;
    bool idle_sent = false;
    {
      auto guard = social_->lock_state();
      idle = guard->inactive && now - guard->inactive_since_ms > kIdleAfterMs;
      idle_sent = guard->idle_sent;
    }
    // Due when more than 30 s have passed or when the idle flag differs from the one last sent.
    // With last_heartbeat_ at 0 the first heartbeat goes out at once.
    if (now - last_heartbeat_ <= kHeartbeatEveryMs && idle == idle_sent) return {};

    auto token = social_->context().token->get();
    Json body = Json::object();
    body["sessionToken"] = token ? Json(*token) : Json(nullptr);
    body["idle"] = idle;
    auto reply = api::authorize(*social_, "/v1/heartbeat", body, std::nullopt);
    if (!reply) return reply.error();
    // The request can outlast the generation, and an outdated loop must not write the badge data
    // or idle_sent.
    if (!current()) return ServiceError::stopped();

    auto og = reply->find("ogEligible");
    if (og != reply->end()) {
      if (og->is_null() || og->is_array() || og->is_object()) return ServiceError::unexpected("ogEligible");
      const bool eligible = truthy(*og);
      if (eligible != dori_core::data::badges::og_eligible(data_dir())) {
        static_cast<void>(dori_core::data::badges::save_og(data_dir(), "eligible", eligible));
      }
      // Posted again with each eligible heartbeat until og_thanked reports true.
      if (eligible && !dori_core::data::badges::og_thanked(data_dir())) post("og_badge");
    }
    {
      auto guard = social_->lock_state();
      // Recorded only after a good reply, like last_heartbeat_ below, so a failed heartbeat stays
      // due and a later round repeats it.
      guard->idle_sent = idle;
    }
    last_heartbeat_ = now;
    return {};
  }

  ServiceResult<void> poll() {
    auto reply = api::get_with_timeout(*social_, "/v1/social/poll?since=" + std::to_string(since_), 40s);
    if (!reply) return reply.error();
    if (!current()) return ServiceError::stopped();
    // A reset reply ends the poll before its seq and events are read; the next round then fetches
    // the state anew.
    if (is_member_true(*reply, "reset")) {
      since_ = 0;
      return {};
    }
    auto seq = json::get_i64(*reply, "seq");
    if (!seq) return ServiceError::unexpected("seq");
    // Moves on before the events are handled. If one of them is malformed the rest are skipped,
    // but recover sets since_ back to 0 and the full state is fetched.
    since_ = static_cast<std::uint64_t>(std::max<std::int64_t>(*seq, 0));

    auto events = reply->find("events");
    if (events == reply->end() || !events->is_array()) return ServiceError::unexpected("events");
    bool refresh = false;
    for (const auto& event : *events) {
      auto type = event.is_object() ? event.find("type") : event.end();
      if (!event.is_object() || type == event.end() || !type->is_string()) {
        return ServiceError::unexpected("event type");
      }
      auto data = event.find("data");
      auto handled = handle(type->get<std::string>(), data == event.end() ? Json(nullptr) : *data);
      if (!handled) return handled.error();
      // One fetch covers the whole reply: results of true, false and true lead to a single refresh
      // after the last event.
      refresh = refresh || *handled;
    }
    if (refresh) {
      if (auto fetched = fetch_state(*social_, generation_); !fetched) return fetched;
      post("state");
    }
    return {};
  }

  // Handles one poll event; true when it asks for a state refresh.
  ServiceResult<bool> handle(const std::string& type, Json data) {
    if (type == "message") {
      if (auto filed = file_message(data); !filed) return filed.error();
      return true;
    }
    if (type == "presence" || type == "friend_added" || type == "friend_online") {
      Event event = Event::make(type);
      // A record that can't be read leaves friend_ unset; the event is still posted and the
      // refresh still asked for.
      if (auto read = friend_from_json(data)) event.friend_ = std::move(*read);
      post_event(*social_, std::move(event));
      return true;
    }
    if (type == "friend_request") {
      Event event = Event::make(type);
      if (auto read = request_from_json(data)) event.request = std::move(*read);
      post_event(*social_, std::move(event));
      return true;
    }
    if (type.starts_with("party_") || type == "party") {
      // Must come before the fallthrough below, where a party_ type outside the list asks for a
      // refresh.
      if (type == "party_follow") return false;
      static constexpr const char* kPartyKinds[] = {"party",       "party_chat",   "party_ping",    "party_emote",
                                                     "party_invite", "party_launch", "party_waypoint"};
      if (std::find(std::begin(kPartyKinds), std::end(kPartyKinds), type) != std::end(kPartyKinds)) {
        party::apply_event(*social_, type, data.is_object() ? std::move(data) : Json::object());
        return false;
      }
      return true;
    }
    if (type == "web_code") {
      spawn_code_check(social_, "/v1/web/pending", "web_code", "dori-web-code", "Dori website code");
      return false;
    }
    if (type == "staff_code") {
      spawn_code_check(social_, "/v1/staffpanel/pending", "staff_code", "dori-staff-code", "Dori staff panel code");
      return false;
    }
    // An unknown type still refreshes the state, so a new kind of event needs no code here unless
    // listeners must hear of it.
    return true;
  }

  ServiceResult<void> file_message(const Json& data) {
    auto member = data.is_object() ? data.find("message") : data.end();
    if (!data.is_object() || member == data.end()) return ServiceError::unexpected("message");
    auto message = Message::from_json(*member);
    if (!message) return ServiceError::unexpected("message");
    std::string display = json::get_string(data, "fromName").value_or(message->from);

    std::string peer;
    {
      auto guard = social_->lock_state();
      const std::string mine = guard->state && guard->state->me ? guard->state->me->uuid : std::string();
      // The conversation is filed under the other player: with mine "a", a message from "a" to "b"
      // goes to "b", and one from "b" to "a" also goes to "b". While the own id is unknown, the
      // sender is taken.
      peer = message->from == mine ? message->to : message->from;
      guard->file_message(peer, message->clone());
    }
    Event event = Event::make("message");
    event.friend_ = social_->find_friend(peer);
    event.message = std::move(*message);
    event.text = std::move(display);
    post_event(*social_, std::move(event));
    return {};
  }

  // False when the loop ends.
  bool recover(const ServiceError& error) {
    if (error.kind == ServiceError::Kind::Stopped || !current()) return false;
    std::chrono::milliseconds pause = 15'000ms;
    std::string status;
    if (error.kind == ServiceError::Kind::Status) {
      // Without the token the next round signs in again; other statuses keep it.
      if (error.status == 401) set_session_token(social_->context(), std::nullopt);
      // The status is the log's; the player reads what it means.
      log_info("Dori social: HTTP " + std::to_string(error.status));
      // Statuses below 500 are retried after 5 s. The rest, and failures without a status, keep
      // the 15 s set above.
      if (error.status < 500) {
        status = "The Dori server turned that down - retrying";
        pause = 5'000ms;
      } else {
        status = "The Dori server is down - retrying";
      }
    } else {
      if (error.kind == ServiceError::Kind::Http && dori_system::connectivity::looks_offline(error.http->to_error())) {
        dori_system::connectivity::set_offline(true);
      }
      status = "Can't reach the Dori server - retrying";
      log_info("Dori social: " + error.text());
    }
    // The pause counts from before the status shows, so whoever sees the
    // status knows when the next try comes.
    const auto retry_at = dori::clock::steady_now() + pause;
    {
      // One step, so nobody sees the failure's status with the old state.
      auto guard = social_->lock_state();
      guard->status = std::move(status);
      guard->state.reset();
    }
    post("state");
    // Returns early when the generation changes; run then sees the change and ends.
    wait_until(*social_, generation_, retry_at);
    since_ = 0;
    return true;
  }

  std::shared_ptr<Social> social_;
  std::uint64_t generation_;
  std::uint64_t since_ = 0;  // the last sequence number seen; 0 before the first
  std::int64_t last_heartbeat_ = 0;
};

}  // namespace

void presence_loop(const std::shared_ptr<Social>& social, std::uint64_t generation) { Loop(social, generation).run(); }

// Takes the state lock itself. Code that must change the status together with other fields writes
// guard->status under its own guard, as recover does.
void set_status(Social& social, std::string text) {
  auto guard = social.lock_state();
  guard->status = std::move(text);
}

void wait(Social& social, std::uint64_t generation, std::chrono::milliseconds duration) {
  wait_until(social, generation, dori::clock::steady_now() + duration);
}

// Ends at the deadline or once the generation changes, whichever is noticed first.
void wait_until(Social& social, std::uint64_t generation, dori::clock::SteadyTime deadline) {
  auto guard = social.lock_state();
  while (guard->generation == generation) {
    const auto now = dori::clock::steady_now();
    if (now >= deadline) return;
    // With 250 ms left the waits are at most 100, 100 and 50 ms, and the generation is compared
    // again after each.
    social.wait_awake(guard, std::min<dori::clock::Duration>(deadline - now, kWaitSlice));
  }
}

void post_event(Social& social, Event event) {
  // The event owns a reference, so the service outlives the queued delivery. The Social must
  // already be held by a shared_ptr. Without hooks the event is dropped.
  event.social = social.shared_from_this();
  if (const auto& hooks = social.context().hooks) {
    hooks->run_later([event = std::move(event)] { deliver_event(event); });
  }
}

void deliver_event(const Event& event) {
  if (!event.social) return;
  for (const auto& listener : event.social->event_listeners()) {
    // Caught for each listener, so one that throws doesn't keep the event from those after it.
    try {
      (*listener)(event);
    } catch (...) {
      log_info("Dori social listener failed");
    }
  }
}

namespace {

// The code checks under way, by service and event type, and whether an
// event of that type came since the check asked: one thread a type, however
// many events a reply holds, asking once more when one came after it asked.
// A check's thread holds its service, so no other takes its address.
using CheckKey = std::pair<const Social*, std::string>;
std::mutex g_checks_mutex;
std::map<CheckKey, bool> g_checks;

void end_check(const CheckKey& key) {
  const std::lock_guard lock(g_checks_mutex);
  g_checks.erase(key);
}

// Whether the check is over (and forgotten); false when an event came
// meanwhile and it asks again.
bool check_over(const CheckKey& key) {
  const std::lock_guard lock(g_checks_mutex);
  auto at = g_checks.find(key);
  if (at == g_checks.end()) return true;
  // Reading and clearing the flag, or erasing the entry, happens under one lock. An event
  // therefore either marks a running check, which asks again, or finds no entry and starts a new
  // one.
  if (std::exchange(at->second, false)) return false;
  g_checks.erase(at);
  return true;
}

void ask_for_code(Social& social, const std::string& path, const std::string& type, const std::string& title) {
  auto reply = api::get_with_timeout(social, path, 10s, kCodeReplyLimit);
  if (!reply) {
    log_info(title + ": " + reply.error().text());
    return;
  }
  auto code = reply->find("code");
  // No code is waiting, which is an ordinary answer and isn't logged.
  if (code == reply->end() || code->is_null()) return;
  auto text = json::as_string(*code);
  if (!text) return;
  Event event = Event::make(type);
  event.text = std::move(*text);
  post_event(social, std::move(event));
}

}  // namespace

void spawn_code_check(const std::shared_ptr<Social>& social, const std::string& path, const std::string& type,
                      const std::string& thread_name, const std::string& title) {
  CheckKey key{social.get(), type};
  {
    const std::lock_guard lock(g_checks_mutex);
    // An entry means a thread is at work. Three events during one request set the same flag and
    // lead to one more request, not three.
    if (auto [at, added] = g_checks.try_emplace(key, false); !added) {
      at->second = true;
      return;
    }
  }
  // The thread is detached and can outlive the caller's arguments, so the strings are captured as
  // copies and the service as a shared_ptr.
  const dori::Status started = dori::thread::spawn_detached(thread_name, [social, path, type, title, key] {
    try {
      do {
        ask_for_code(*social, path, type, title);
      } while (!check_over(key));
    } catch (...) {
      // The entry must go on this path too, or later checks of this type would only set its flag
      // and never start a thread.
      end_check(key);
      log_info(title + ": the check failed");
    }
  });
  // No thread will remove the entry, so it is taken out here to let a later event try again.
  if (!started) end_check(key);
}

}  // namespace dori_net::social
