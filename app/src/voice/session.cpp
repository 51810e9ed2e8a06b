// The voice session control: joining the party's voice session whenever the
// conditions hold, keepalives, the status line, reconnecting with back-off,
// and leaving.

#include <algorithm>
#include <charconv>
#include <functional>

#include "dori/core/files/text.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/voice/audio.hpp"
#include "dori/launcher/voice/capture.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/voice/crypto.hpp"
#include "dori/system/game/game.hpp"
#include "dori/thread.hpp"

namespace dori_launcher::voice {
namespace {

using namespace std::chrono_literals;
using dori_core::Json;
using dori_net::voice::connection::VoiceConnection;
namespace crypto = dori_net::voice::crypto;
namespace connection = dori_net::voice::connection;

constexpr auto kTurn = 200ms;
constexpr auto kUnheardLimit = 8s;
constexpr auto kAfterUnreachable = 30s;
constexpr auto kAfterEnded = 60s;
constexpr auto kAfterRefusal = 60s;
constexpr std::int64_t kFirstBackoff = 3;
constexpr std::int64_t kBackoffCap = 15;
constexpr std::uint64_t kDefaultKeepalive = 2000;
// Keeps the liveness window (3 x keepalive) and the keepalive times in range.
constexpr std::uint64_t kKeepaliveFloor = 200;
constexpr std::uint64_t kKeepaliveCeiling = 60000;
constexpr std::int64_t kLivenessFloor = 6000;

struct JoinFailure {
  std::string text;
  std::uint16_t status = 0;  // the HTTP status of a refused join
};

constexpr std::string_view kUnavailable = "Voice chat isn't available right now.";

// A join that can't become a session here: the player reads that voice chat
// isn't available, the reason goes to the log.
JoinFailure unavailable(std::string_view reason) {
  log_warn("[voice] couldn't join", reason);
  return JoinFailure{std::string(kUnavailable)};
}

struct Joined {
  std::shared_ptr<VoiceConnection> connection;
  std::uint16_t port = 0;
};

Json kind_only() { return Json{{"kind", "launcher"}}; }

// Hexadecimal digits with an optional leading "+", no overflow.
std::optional<std::uint64_t> parse_session(std::string_view text) {
  // "+1f" gives 31. Only one sign is taken off, so "++1f" is refused below.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // Every character must be used: from_chars stops at the x of "0x1f", and more than 16
  // significant digits don't fit 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct JoinReply {
  std::uint64_t session = 0;
  std::vector<std::uint8_t> key;
  std::string host;
  std::uint16_t port = 0;
  std::uint64_t keepalive_ms = kDefaultKeepalive;
};

std::optional<JoinReply> read_reply(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto text = [&reply](const char* key) -> const std::string* {
    auto it = reply.find(key);
    return it != reply.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* session = text("session");
  const std::string* key = text("key");
  const std::string* host = text("host");
  auto port = reply.find("port");
  // The port is compared as 64 bits before it is narrowed; 70000 would otherwise turn into 4464.
  // Negative, fractional and quoted ports fail the type check.
  if (session == nullptr || key == nullptr || host == nullptr || port == reply.end() || !port->is_number_unsigned() ||
      port->get<std::uint64_t>() > 65535) {
    return std::nullopt;
  }
  JoinReply out;
  const auto number = parse_session(*session);
  auto decoded = key->size() % 4 == 0 ? dori_core::files::decode_base64(*key) : std::nullopt;
  if (!number || !decoded) return std::nullopt;
  out.session = *number;
  out.key = std::move(*decoded);
  out.host = *host;
  out.port = static_cast<std::uint16_t>(port->get<std::uint64_t>());
  // A missing or ill-typed keepalive leaves the default of 2000 ms; one of 50 is raised to 200 by
  // the clamp.
  if (auto keepalive = reply.find("keepalive"); keepalive != reply.end() && keepalive->is_number_unsigned()) {
    out.keepalive_ms = keepalive->get<std::uint64_t>();
  }
  out.keepalive_ms = std::clamp(out.keepalive_ms, kKeepaliveFloor, kKeepaliveCeiling);
  return out;
}

connection::PlaybackHooks playback_hooks(const std::shared_ptr<VoiceShared>& shared) {
  connection::PlaybackHooks hooks;
  // Points at the member table but shares ownership of the whole VoiceShared, so the table lives
  // as long as the hooks do.
  hooks.members = std::shared_ptr<connection::MemberTable>(shared, &shared->members);
  hooks.deafened = [shared] {
    const std::lock_guard lock(shared->config_mutex);
    return shared->config.deafened;
  };
  hooks.set_status = [shared](std::string text) { set_status(*shared, std::move(text)); };
  return hooks;
}

// One join attempt, up to the first state packet.
dori::Expected<Joined, JoinFailure> join(const std::shared_ptr<VoiceShared>& shared) {
  // A fresh key pair for each attempt; the private half is moved into agree and can't be used
  // again.
  auto private_key = crypto::PrivateKey::generate();
  if (!private_key) return unavailable("no X25519 key could be made");
  const crypto::Key public_key = private_key->public_key();
  const Json body{{"key", dori_core::files::encode_base64(public_key)}, {"kind", "launcher"}, {"flags", status(*shared)}};

  dori_net::social::Social& social = *shared->social;
  if (social.flag()) return JoinFailure{"Voice chat isn't available in the demo"};
  const std::optional<std::string> token = social.context().token->get();
  if (!token) return JoinFailure{"Not connected to the Dori server"};
  auto answer = dori_net::social::api::authorize(social, "/v1/voice/join", body, token);
  if (!answer) {
    const auto& error = answer.error();
    // Only an answer with an HTTP status fills status; other errors leave 0, which run treats as
    // an ordinary failure with back-off.
    return JoinFailure{dori_net::social::error_text(error, kUnavailable),
                       error.kind == dori_net::social::ServiceError::Kind::Status ? error.status : std::uint16_t{0}};
  }
  const std::optional<JoinReply> reply = read_reply(*answer);
  if (!reply) return unavailable("the join reply is no handshake");

  const std::optional<crypto::VoiceKeys> keys = crypto::agree(std::move(*private_key), reply->key, reply->session);
  if (!keys) return unavailable("the relay's key gives no session keys");
  // Each direction has its own key: packets sent are sealed with one and packets received are
  // opened with the other.
  auto sealer = crypto::SendCipher::create(keys->client_to_server, reply->session);
  auto opener = crypto::RecvCipher::create(keys->server_to_client);
  if (!sealer || !opener) return unavailable("the session keys make no cipher");

  auto socket = connection::connect_udp(reply->host, reply->port, shared->receive_timeout);
  if (!socket) return unavailable(socket.error().text());
  // The receive thread gets its own handle and the connection keeps the first one, so each can
  // drop its handle independently.
  auto copy = connection::duplicate(*socket);
  if (!copy) return unavailable(copy.error().text());
  // Thread and connection are given the same cells, through which the loop learns whether the link
  // is alive and when the relay was last heard.
  connection::LinkCells cells;
  auto thread = connection::start_recv_thread(std::move(*copy), std::move(*opener), cells, playback_hooks(shared));
  if (!thread) return unavailable(thread.error().text());

  auto joined = std::make_shared<VoiceConnection>(std::move(*sealer), reply->keepalive_ms, cells, std::move(*socket));
  joined->net_thread = std::move(*thread);
  crypto::send_state(*joined, status(*shared));
  return Joined{std::move(joined), reply->port};
}

// A missing or malformed party record counts as being alone, so voice needs a record that lists
// two members or more.
bool alone(dori_net::social::Social& social) {
  const std::optional<Json> party = dori_net::social::party::party_record(social);
  if (!party || !party->is_object()) return true;
  auto members = party->find("members");
  return members == party->end() || !members->is_array() || members->size() < 2;
}

bool game_running() {
  const auto games = dori_system::game::running_games();
  return std::any_of(games.begin(), games.end(), [](const auto& game) { return !game->process->exit_status(); });
}

std::string in_voice_line(VoiceShared& shared, const connection::LinkCells& cells) {
  const std::uint32_t others = cells.others->load();
  const VoiceConfig config = config_snapshot(shared);
  // Deafened outranks muted, and muted outranks a missing microphone. With one other member, 42 ms
  // and muted the line reads: In voice · 1 other · 42 ms · muted.
  const char* suffix = config.deafened                ? " · deafened"
                       : config.muted                 ? " · muted"
                       : shared.no_microphone.load() ? " · no microphone"
                                                      : "";
  return "In voice · " + std::to_string(others) + (others == 1 ? " other" : " others") + " · " +
         std::to_string(cells.rtt_ms->load()) + " ms" + suffix;
}

}  // namespace

void session_thread(const std::shared_ptr<VoiceShared>& shared) { run(shared); }

// Moves one voice session on once per turn: leave when a condition fails, keep a live connection
// going, or join when the wait is over. It returns on stop without leaving; end does that once
// this loop has finished.
void run(const std::shared_ptr<VoiceShared>& shared) {
  dori::clock::SteadyTime now = dori::clock::steady_now();
  dori::clock::SteadyTime retry_at = now;
  dori::clock::SteadyTime keepalive_at = now;
  dori::clock::SteadyTime connected_at = now;
  std::int64_t backoff = kFirstBackoff;
  std::uint16_t relay_port = 0;
  if (shared->stop.load()) return;

  while (true) {
    dori::clock::sleep(kTurn);
    now = dori::clock::steady_now();
    bool enabled = false;
    {
      const std::lock_guard lock(shared->config_mutex);
      enabled = shared->config.enabled;
    }
    const bool signed_in = shared->social && shared->social->context().token->get().has_value();
    const bool by_myself = !shared->social || alone(*shared->social);
    const bool playing = game_running();
    // The copy keeps the connection object alive through the turn after the lock is released.
    std::shared_ptr<VoiceConnection> current;
    {
      const std::lock_guard lock(shared->connection_mutex);
      current = shared->connection;
    }
    const bool must_leave = playing || !signed_in || !enabled || by_myself;

    if (current) {
      const connection::LinkCells& cells = current->cells;
      if (must_leave) {
        // retry_at is left alone, so a join follows as soon as the conditions hold again.
        leave(shared, true);
      } else if (!cells.alive->load()) {
        // The session has already ended, so the service gets no leave request, and the next join
        // waits 60 seconds.
        leave(shared, false);
        retry_at = now + kAfterEnded;
      } else {
        if (now >= keepalive_at) {
          crypto::send_state(*current, status(*shared));
          keepalive_at = now + std::chrono::milliseconds(current->keepalive_ms);
        }
        // Below 1 means no packet has come yet; the loop then leaves the line as it is until one
        // arrives or the 8 seconds are over.
        const std::int64_t heard = cells.last_heard_ms->load();
        // Three keepalive intervals, but at least 6 seconds: 2000 ms gives 6000, 5000 ms gives
        // 15000, and 200 ms still 6000.
        const auto window = std::max<std::int64_t>(kLivenessFloor, 3 * static_cast<std::int64_t>(current->keepalive_ms));
        // An end from the relay may come between the checks above and these
        // lines: then nothing is shown or done here, and the next turn takes
        // the ended session's way with the relay's reason on the line.
        if (heard < 1) {
          // The time is tested first, as set_status_while changes the line when it goes through;
          // its result guards the leave against an end that has just come.
          if (now - connected_at > kUnheardLimit &&
              set_status_while(*shared, "Voice chat couldn't connect - your network may block it", *cells.alive)) {
            log_warn("[voice] nothing heard from the voice server", "UDP port " + std::to_string(relay_port));
            leave(shared, true);
            retry_at = now + kAfterUnreachable;
          }
        } else if (dori::clock::now_millis() - heard < window) {
          set_status_while(*shared, in_voice_line(*shared, cells), *cells.alive);
        } else if (set_status_while(*shared, "Voice connection lost - reconnecting", *cells.alive)) {
          leave(shared, false);
          // backoff was reset by the join that made this connection, so the wait is 3 seconds.
          retry_at = now + std::chrono::seconds(backoff);
        }
      }
    } else if (must_leave) {
      // The first reason that holds picks the line: the setting, then a running game, then no
      // party, then no sign-in.
      set_status(*shared, !enabled   ? "Voice chat is off"
                          : playing  ? "The game has the voice while it runs"
                          : by_myself ? "Join a party and you're in voice"
                                      : "Sign in to use voice chat");
    } else if (now >= retry_at && !shared->stop.load()) {
      // Once stopped, the shutdown's leave may have come already: no join after it.
      set_status(*shared, "Connecting...");
      auto joined = join(shared);
      // join can block for a while; with the old time the back-off and the 8-second limit would
      // start too early.
      now = dori::clock::steady_now();
      if (joined) {
        backoff = kFirstBackoff;
        relay_port = joined->port;
        keepalive_at = now + std::chrono::milliseconds(joined->connection->keepalive_ms);
        {
          const std::lock_guard lock(shared->connection_mutex);
          // Published before start_threads, so the new threads begin with the connection in place.
          shared->connection = std::move(joined->connection);
        }
        connected_at = now;
        start_threads(shared);
      } else {
        const JoinFailure& failure = joined.error();
        // 403 and 429 wait a fixed 60 seconds; other failures take the growing back-off.
        const bool refused = failure.status == 403 || failure.status == 429;
        const auto wait = refused ? std::chrono::seconds(kAfterRefusal) : std::chrono::seconds(backoff);
        // Capped before doubling, so the waits run 3, 6, 12, 24 and then 30 seconds.
        backoff = std::min(backoff, kBackoffCap) * 2;
        retry_at = now + wait;
        set_status(*shared, failure.text);
      }
    }
    if (shared->stop.load()) return;
  }
}

// Takes the session apart from any state; without a connection it still retires the threads and
// empties the queues. tell_service adds the request that tells the service about the leaving.
void leave(const std::shared_ptr<VoiceShared>& shared, bool tell_service) {
  std::shared_ptr<VoiceConnection> ended;
  {
    const std::lock_guard lock(shared->connection_mutex);
    ended = std::move(shared->connection);
    shared->connection.reset();
  }
  // From here the speaker callback of the old generation writes silence.
  shared->generation.fetch_add(1);
  {
    const std::lock_guard lock(shared->members.mutex);
    // Voice left in the queues would otherwise be heard at the start of the next session.
    shared->members.members.clear();
  }
  {
    const std::lock_guard lock(shared->capture_mutex);
    shared->capture.clear();
    shared->capture_wake = {};
  }
  shared->capture_ready.notify_all();  // the send thread of the ended generation returns
  if (ended) {
    // Needs the link still alive, so it comes before alive is cleared.
    if (ended->cells.alive->load()) crypto::seal_and_send(*ended, crypto::kLeave, {});
    ended->cells.alive->store(false);
    std::optional<connection::JoinHandle> thread;
    {
      const std::lock_guard lock(ended->net_thread_mutex);
      thread = std::move(ended->net_thread);
      ended->net_thread.reset();
    }
    // No lock is held while waiting: the receive thread's hooks may still need config_mutex.
    if (thread && thread->valid()) thread->wait();
  }
  if (tell_service && shared->social) (void)shared->social->request("/v1/voice/leave", kind_only());
}

namespace {

// Which of the counts in VoiceShared a thread is in.
enum class Counted { Loop, Session };

// A voice thread's place in its count, from before it starts until its body
// has returned (or thrown).
class Running {
 public:
  // The count goes up in the creating thread, before the new one exists, so end can't miss a
  // thread that is just starting.
  Running(std::shared_ptr<VoiceShared> shared, Counted kind) : shared_(std::move(shared)), kind_(kind) {
    const std::lock_guard lock(shared_->threads_mutex);
    if (kind_ == Counted::Loop) {
      shared_->loop_running = true;
    } else {
      ++shared_->session_threads;
    }
  }
  ~Running() {
    {
      const std::lock_guard lock(shared_->threads_mutex);
      if (kind_ == Counted::Loop) {
        shared_->loop_running = false;
      } else {
        --shared_->session_threads;
      }
    }
    shared_->threads_ended.notify_all();
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  std::shared_ptr<VoiceShared> shared_;
  Counted kind_;
};

// Returns whether the thread was started. If it wasn't, the last reference to running goes on the
// way out and the count drops again.
bool spawn_counted(const std::shared_ptr<VoiceShared>& shared, std::string name, Counted kind,
                   std::function<void()> body) {
  auto running = std::make_shared<Running>(shared, kind);
  return dori::thread::spawn_detached(std::move(name), [running, body = std::move(body)]() mutable {
           // Moved from the closure into a local, so the place is given up when the call ends and
           // not when the closure is destroyed, even if body throws.
           const std::shared_ptr<Running> held = std::move(running);
           body();
         })
      .ok();
}

}  // namespace

void start_threads(const std::shared_ptr<VoiceShared>& shared) {
  // fetch_add returns the old value: from 4 the new threads get 5, and threads still holding 4 are
  // out of date.
  const std::uint64_t generation = shared->generation.fetch_add(1) + 1;
  // Without the threads there is no audio until the next start; nothing to report.
  (void)spawn_counted(shared, "dori-voice-audio", Counted::Session,
                      [shared, generation] { audio_thread(shared, generation); });
  (void)spawn_counted(shared, "dori-voice-send", Counted::Session,
                      [shared, generation] { send_thread(shared, generation); });
}

bool start_loop(const std::shared_ptr<VoiceShared>& shared) {
  return spawn_counted(shared, "dori-voice", Counted::Loop, [shared] { session_thread(shared); });
}

// Shuts voice down in a fixed order: stop, wait for the loop, leave, wait for the session threads.
// Both waits share one deadline, and false means that it passed first.
bool end(const std::shared_ptr<VoiceShared>& shared, std::chrono::steady_clock::time_point deadline) {
  shared->stop.store(true);
  {
    std::unique_lock lock(shared->threads_mutex);
    if (!shared->threads_ended.wait_until(lock, deadline, [&] { return !shared->loop_running; })) return false;
  }
  // The loop has to be finished first, or a join still under way could set a new connection after
  // this leave.
  leave(shared, true);
  std::unique_lock lock(shared->threads_mutex);
  return shared->threads_ended.wait_until(lock, deadline, [&] { return shared->session_threads == 0; });
}

}  // namespace dori_launcher::voice
