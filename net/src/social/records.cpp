/*
 * Turns the social service's JSON into typed records. Each Record specialization ties JSON keys to
 * struct members through a static table, and the functions at the end hand a parsed value or raw
 * text to the strict reader, which works from those tables. Failures come back in the
 * dori::Result, and callers decide whether one matters: the presence loop fails its round on a bad
 * message but still posts a friend event without its friend.
 */
#include "dori/net/social/records.hpp"

#include "dori/core/strict_json.hpp"

namespace dori_core::strict_json {

using dori_net::social::Activity;
using dori_net::social::Friend;
using dori_net::social::FriendRequest;
using dori_net::social::Me;
using dori_net::social::Message;
using dori_net::social::PlayerRef;
using dori_net::social::State;

template <>
struct Record<Me> {
  static constexpr std::string_view kExpected = "struct Me";
  static const auto& fields() {
    // The table has static storage, so the reference returned by fields stays valid after the
    // call. The other records rely on this too.
    static constexpr std::array table{field<&Me::uuid>("uuid"), field<&Me::username>("username"),
                                      field<&Me::invisible>("invisible")};
    return table;
  }
};

template <>
struct Record<Activity> {
  static constexpr std::string_view kExpected = "struct Activity";
  static const auto& fields() {
    static constexpr std::array table{field<&Activity::kind>("kind"), field<&Activity::detail>("detail")};
    return table;
  }
};

template <>
struct Record<Friend> {
  static constexpr std::string_view kExpected = "struct Friend";
  static const auto& fields() {
    // The string is the key in the JSON, not the member's name: last_seen is read from "lastSeen".
    // Renaming a member is harmless, while changing the string changes what is read.
    static constexpr std::array table{field<&Friend::uuid>("uuid"),         field<&Friend::username>("username"),
                                      field<&Friend::online>("online"),     field<&Friend::activity>("activity"),
                                      field<&Friend::last_seen>("lastSeen"), field<&Friend::unread>("unread")};
    return table;
  }
};

template <>
struct Record<FriendRequest> {
  static constexpr std::string_view kExpected = "struct FriendRequest";
  static const auto& fields() {
    static constexpr std::array table{field<&FriendRequest::uuid>("uuid"),
                                      field<&FriendRequest::username>("username"),
                                      field<&FriendRequest::time>("time")};
    return table;
  }
};

template <>
struct Record<PlayerRef> {
  static constexpr std::string_view kExpected = "struct PlayerRef";
  static const auto& fields() {
    static constexpr std::array table{field<&PlayerRef::uuid>("uuid"), field<&PlayerRef::username>("username")};
    return table;
  }
};

// A specialization must be declared before code that would instantiate it, so keep the record of a
// type that State holds above this one.
template <>
struct Record<State> {
  static constexpr std::string_view kExpected = "struct State";
  static const auto& fields() {
    // The presence loop takes seq as the point from which it polls for events, and me as the
    // player's own id when it files messages.
    static constexpr std::array table{field<&State::me>("me"),           field<&State::friends>("friends"),
                                      field<&State::incoming>("incoming"), field<&State::outgoing>("outgoing"),
                                      field<&State::blocked>("blocked"), field<&State::seq>("seq")};
    return table;
  }
};

namespace {

// A waypoint: null, or an object kept as it came.
void read_waypoint(Reader& r, Message& out) {
  // Clearing the member matters if the Message already held a waypoint.
  if (r.take_null()) {
    out.waypoint.reset();
    return;
  }
  // Only the opening brace is checked here. The object's own keys aren't matched against a table,
  // so whoever uses the waypoint must check them.
  if (r.peek() != '{') r.invalid_type("a map");
  out.waypoint = r.value();
}

}  // namespace

template <>
struct Record<Message> {
  static constexpr std::string_view kExpected = "struct Message";
  static const auto& fields() {
    // The array's type is deduced and needs one element type, so the waypoint entry is spelled out
    // as Field<Message> to match what field yields for the others.
    static constexpr std::array table{field<&Message::id>("id"),     field<&Message::from>("from"),
                                      field<&Message::to>("to"),     field<&Message::text>("text"),
                                      field<&Message::time>("time"), field<&Message::kind>("kind"),
                                      Field<Message>{"waypoint", &read_waypoint}};
    return table;
  }
};

}  // namespace dori_core::strict_json

namespace dori_net::social {

namespace strict = dori_core::strict_json;

dori::Result<Message> Message::from_json(const dori_core::Json& value) { return strict::read_value<Message>(value); }

// Starts from raw text, while the other three functions take a value that is already parsed.
dori::Result<State> decode_state(std::string_view text) { return strict::read_text<State>(text); }

dori::Result<Friend> friend_from_json(const dori_core::Json& value) { return strict::read_value<Friend>(value); }

dori::Result<FriendRequest> request_from_json(const dori_core::Json& value) {
  return strict::read_value<FriendRequest>(value);
}

}  // namespace dori_net::social
