#pragma once
// The records the service sends for the social state, and the events handed
// to the listeners on the UI thread. Replies decode strictly: unknown keys
// are skipped, missing keys take defaults, a key given twice or a member of
// the wrong kind fails the whole record, and an array is read by position.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_net::social {

class Social;

struct Me {
  std::string uuid;
  std::string username;
  bool invisible = false;  // shown to friends as offline
};

struct Activity {
  std::optional<std::string> kind;
  std::optional<std::string> detail;
};

struct Friend {
  std::string uuid{};
  std::string username{};
  bool online = false;
  std::optional<Activity> activity{};
  std::int64_t last_seen = 0;  // `lastSeen`, milliseconds since the epoch
  std::int32_t unread = 0;

  Friend clone() const { return *this; }
};

struct FriendRequest {
  std::string uuid;
  std::string username;
  std::int64_t time = 0;
};

struct PlayerRef {
  std::string uuid;
  std::string username;
};

// The reply of GET /v1/social/state.
struct State {
  std::optional<Me> me;
  std::vector<Friend> friends;
  std::vector<FriendRequest> incoming;
  std::vector<FriendRequest> outgoing;
  std::vector<PlayerRef> blocked;
  std::int64_t seq = 0;  // the service's event sequence number
};

// One chat message.
struct Message {
  std::int64_t id = 0;
  std::string from;
  std::string to;
  std::optional<std::string> text;
  std::int64_t time = 0;
  std::optional<std::string> kind;
  std::optional<dori_core::Json> waypoint;  // a JSON object, kept as it came

  Message clone() const { return *this; }
  static dori::Result<Message> from_json(const dori_core::Json& value);
};

// A reply text as a State; failures name their place in the text.
dori::Result<State> decode_state(std::string_view text);
dori::Result<Friend> friend_from_json(const dori_core::Json& value);
dori::Result<FriendRequest> request_from_json(const dori_core::Json& value);

// A social event for the listeners (`friend` is a C++ keyword: `friend_`).
struct Event {
  std::string type;
  std::optional<Friend> friend_;
  std::optional<FriendRequest> request;
  std::optional<Message> message;
  std::optional<std::string> text;
  std::shared_ptr<Social> social;  // set when the event is posted

  static Event make(std::string type) { return Event{std::move(type), {}, {}, {}, {}, nullptr}; }
};

// A party event: its kind and payload.
struct PartyEvent {
  std::string kind;
  dori_core::Json payload;
  std::shared_ptr<Social> social;
};

}  // namespace dori_net::social
