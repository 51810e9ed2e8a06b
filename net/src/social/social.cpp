/*
 * Keeps the social session (connection flag, generation number, friends, conversations, status
 * text) behind one state lock and sends its requests to the server. fetch_state downloads a new
 * state and stores it only if the generation it was started for is still current; stop_presence
 * raises that number, so late replies are discarded. Event and party listeners sit in lists with
 * their own mutexes and are handed out as copies, so they can be called without a lock.
 */
#include "dori/net/social/social.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/core/network/network.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/party.hpp"
#include "requests.hpp"

namespace dori_net::social {

using dori_core::Json;
using namespace std::chrono_literals;

Social::Social(std::shared_ptr<const core::SharedCore> context, std::shared_ptr<store::StoreState> store,
               dori_net::http::Agent agent)
    : context_(std::move(context)), store_(std::move(store)), agent_(std::move(agent)) {}

std::shared_ptr<Social> Social::create(std::shared_ptr<const core::SharedCore> context,
                                       std::shared_ptr<store::StoreState> store, dori_net::http::Agent agent) {
  return std::make_shared<Social>(std::move(context), std::move(store), std::move(agent));
}

// Both conditions are needed: work begun before stop_presence holds an older number and is told to
// stop even if the connection flag has been set again since.
ServiceResult<void> Social::is_current(std::uint64_t generation) {
  auto guard = lock_state();
  if (guard->connected && guard->generation == generation) return {};
  return ServiceError::stopped();
}

std::optional<Friend> Social::find_friend(const std::string& uuid) {
  auto guard = lock_state();
  if (!guard->state) return std::nullopt;
  for (const auto& f : guard->state->friends) {
    // A clone, so the caller can use it after the state lock is released.
    if (f.uuid == uuid) return f.clone();
  }
  return std::nullopt;
}

// None while no state is loaded, and also when the loaded state has no record of the player.
std::optional<std::string> Social::self_id() {
  auto guard = lock_state();
  if (!guard->state || !guard->state->me) return std::nullopt;
  return guard->state->me->uuid;
}

// The result is reversed from what one may expect: none means success, a text is the error to
// show.
std::optional<std::string> Social::request(std::string_view path, const Json& body) {
  // In demo mode nothing is sent and the call reports success. flag() releases the state lock
  // again, so it is not held during the request below.
  if (flag()) return std::nullopt;
  auto token = context_->token->get();
  if (!token) return std::string("Not connected to the Dori server");
  auto reply = api::authorize(*this, path, body, token);
  if (reply) return std::nullopt;
  return error_text(reply.error());
}

namespace {

template <class Listener>
void remove_id(std::mutex& mutex, std::vector<std::pair<std::uint64_t, std::shared_ptr<const Listener>>>& list,
               std::uint64_t id) {
  // Locals are destroyed in reverse order, so declaring this before the guard frees the listeners
  // once the mutex is open. Something a listener captured could otherwise lock the same mutex from
  // its destructor.
  std::vector<std::shared_ptr<const Listener>> removed;  // dropped after the lock
  std::lock_guard lock(mutex);
  // Stable, so the remaining listeners keep their order. Entries that share the id are removed
  // together.
  auto keep = std::stable_partition(list.begin(), list.end(), [&](const auto& entry) { return entry.first != id; });
  for (auto it = keep; it != list.end(); ++it) removed.push_back(std::move(it->second));
  list.erase(keep, list.end());
}

template <class Listener>
std::vector<std::shared_ptr<const Listener>> copy_list(
    std::mutex& mutex, const std::vector<std::pair<std::uint64_t, std::shared_ptr<const Listener>>>& list) {
  std::lock_guard lock(mutex);
  std::vector<std::shared_ptr<const Listener>> out;
  out.reserve(list.size());
  for (const auto& entry : list) out.push_back(entry.second);
  return out;
}

// A conversation's newest messages.
void keep_newest(std::vector<Message>& messages) {
  // Lists run from oldest to newest: with two messages more than the window, the first two go.
  if (messages.size() <= kConversationWindow) return;
  messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(kConversationWindow));
}

}  // namespace

void Social::add_event_listener(std::uint64_t id, EventListener listener) {
  std::lock_guard lock(event_listeners_mutex_);
  event_listeners_.emplace_back(id, std::make_shared<const EventListener>(std::move(listener)));
}

void Social::remove_event_listener(std::uint64_t id) { remove_id(event_listeners_mutex_, event_listeners_, id); }

void Social::add_party_listener(std::uint64_t id, PartyListener listener) {
  std::lock_guard lock(party_listeners_mutex_);
  party_listeners_.emplace_back(id, std::make_shared<const PartyListener>(std::move(listener)));
}

// Touches party listeners only, despite the general name; event listeners have
// remove_event_listener.
void Social::remove_entry(std::uint64_t id) { remove_id(party_listeners_mutex_, party_listeners_, id); }

std::vector<std::shared_ptr<const EventListener>> Social::event_listeners() const {
  return copy_list(event_listeners_mutex_, event_listeners_);
}

std::vector<std::shared_ptr<const PartyListener>> Social::party_listeners() const {
  return copy_list(party_listeners_mutex_, party_listeners_);
}

void Social::set_window_active(bool active) {
  auto guard = lock_state();
  // The time is taken only on the change from active to inactive, so repeated calls with false
  // keep the original start.
  if (!active && !guard->inactive) guard->inactive_since_ms = dori_net::time::now_millis();
  guard->inactive = !active;
}

void Social::stop_presence() {
  {
    auto guard = lock_state();
    guard->connected = false;
    // Changed under the same lock as the flag, so is_current and fetch_state see both changes or
    // neither.
    ++guard->generation;
  }
  wake_.notify_all();
}

// Takes no lock itself; the state lock has to be held. A message whose id is already in the list
// is ignored and the first copy stays.
void Shared::file_message(const std::string& player_id, Message message) {
  std::vector<Message>& messages = conversation(player_id);
  const bool known =
      std::any_of(messages.begin(), messages.end(), [&](const Message& m) { return m.id == message.id; });
  if (known) return;
  messages.push_back(std::move(message));
  keep_newest(messages);
}

void Shared::replace_conversation(const std::string& player_id, std::vector<Message> messages) {
  keep_newest(messages);
  conversations[player_id] = std::move(messages);
}

// Setting fixture_mode is what stops request from reaching the server. Conversations are replaced
// per player id; those of other players stay.
void Social::load_demo(State state, std::map<std::string, std::vector<Message>> conversations) {
  auto guard = lock_state();
  guard->fixture_mode = true;
  guard->state = std::move(state);
  for (auto& [id, messages] : conversations) guard->replace_conversation(id, std::move(messages));
  guard->status = "Demo";
}

std::optional<State> Social::snapshot() {
  auto guard = lock_state();
  return guard->state;
}

std::string Social::status_text() {
  auto guard = lock_state();
  return guard->status;
}

bool Social::flag() {
  auto guard = lock_state();
  return guard->fixture_mode;
}

void Social::install_refresher(Refresher refresher) {
  // Built before locking, so the mutex covers little more than a pointer exchange. A caller that
  // got the former refresher can finish with it.
  auto shared = std::make_shared<const Refresher>(std::move(refresher));
  std::lock_guard lock(refresher_mutex_);
  refresher_ = std::move(shared);
}

std::shared_ptr<const Refresher> Social::refresher() const {
  std::lock_guard lock(refresher_mutex_);
  return refresher_;
}

ServiceResult<void> fetch_state(Social& social, std::uint64_t generation) {
  party::fetch_state(social);
  auto request = social_get_request(social, "/v1/social/state", 15s);
  if (!request) return request.error();
  auto text = send_for_text(social, std::move(*request));
  if (!text) return text.error();
  auto decoded = decode_state(*text);
  if (!decoded) return ServiceError::message(decoded.error().text());

  // Read now because decoded is moved into the state below.
  const bool invisible = decoded->me && decoded->me->invisible;
  {
    auto guard = social.lock_state();
    // The request may take up to 15 seconds, in which stop_presence can run. Checking under the
    // lock that also covers the store leaves no gap between the two.
    if (!guard->connected || guard->generation != generation) return ServiceError::stopped();
    guard->state = std::move(*decoded);
  }
  // Done after the lock is released, so slow disk access does not hold up readers of the state.
  write_visibility(social.context().env.data_dir, invisible);
  return {};
}

// Counts from 1, so 0 can stand for "no listener". The atomic keeps two threads from getting the
// same id.
std::uint64_t next_listener_id() {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

void set_session_token(const core::SharedCore& context, std::optional<std::string> token) {
  context.token->set(std::move(token));
}

// Picks the most specific text there is: no status at all gives the unreachable text, then comes
// the reply's own sentence, then the caller's text if the reply has only an "error" code, and last
// a sentence for the status.
std::string error_text(const ServiceError& error, std::string_view for_a_code_word) {
  if (error.kind != ServiceError::Kind::Status) return kUnreachable;
  const std::optional<Json> object = parse_object(error.body);
  if (auto text = reply_sentence(object)) return *text;
  if (!for_a_code_word.empty() && object && json::get_string(*object, "error")) return std::string(for_a_code_word);
  return dori_core::network::status_sentence(error.status);
}

std::optional<std::string> send_message(Social& social, const std::string& to, const std::string& text) {
  Json body = Json::object();
  body["to"] = to;
  body["text"] = text;
  return social.request("/v1/social/message", body);
}

std::optional<Json> staff_panel_status(Social& social) {
  if (!social.context().token->get()) return std::nullopt;
  auto reply = api::get_with_timeout(social, "/v1/staffpanel/launcher-status", 10s);
  if (reply) return std::move(*reply);
  log_info("Dori staff panel status: " + reply.error().text());
  return std::nullopt;
}

void write_visibility(const std::filesystem::path& data_dir, bool invisible) {
  const std::filesystem::path config = data_dir / "config";
  std::error_code ec;
  // The directory is not created here; without it nothing is written. The error_code overload
  // keeps a failed check from throwing.
  if (!std::filesystem::is_directory(config, ec)) return;
  static_cast<void>(dori_core::files::write_atomic(
      config / "social.json", std::string("{\n  \"invisible\": ") + (invisible ? "true" : "false") + "\n}\n"));
}

}  // namespace dori_net::social
