#pragma once
// The texts and colours the Friends page derives from the social records:
// presence lines, ages, status colours, counts and badges, the party check,
// the Join address and the pieces of a shared waypoint. Other players' texts
// are cut before they reach a label.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/net/social/records.hpp"
#include "dori/ui/color.hpp"

namespace dori_launcher::screens::social::friends {

// The longest player name and the longest message or waypoint text shown;
// longer ones end in "…".
inline constexpr std::size_t kNameChars = 64;
inline constexpr std::size_t kMessageChars = 4000;

std::string player_name(std::string_view name);
std::string message_text(std::string_view text);

// "just now", "{}m ago", "{}h ago" or "{}d ago" for an epoch time in
// milliseconds, against the wall clock (0 before the epoch).
std::string time_ago(std::int64_t epoch_ms);

// A friend's state as its status square and its word tell it, from one
// mapping: "#43d17a" with the game's line (Realm, server, singleplayer),
// "#f2c14e" online elsewhere ("In the launcher", "In the menus", "Online"),
// "#7a7a80" with "Offline - last seen {}" or "Offline". A friend row's square
// and presence line, the chat's dot and line and a party member's dot and
// line all read it; Home's Friends card has a shorter table of its own.
struct Presence {
  std::string text;
  std::string_view colour;
};
Presence presence(const dori_net::social::Friend& f);

// Its word and its colour.
std::string presence_text(const dori_net::social::Friend& f);
std::string_view status_colour(const dori_net::social::Friend& f);

// The incoming count, with "  ·  {} sent" for outgoing requests.
std::string request_count_text(std::size_t incoming, std::size_t outgoing);

// The unread badge: none for 0 or less, "99+" above 99.
std::optional<std::string> unread_badge(std::int32_t unread);

// The party record's "members" array holds an object whose "uuid" string is
// exactly the id.
bool in_party(const std::optional<dori_core::Json>& party, std::string_view uuid);

// The server to join the friend on: the trimmed detail of an online friend's
// "server" activity, when it is a playable address.
std::optional<std::string> join_address(const dori_net::social::Friend& f);

// A string as it is, a missing value or null as "null", anything else as
// its compact JSON.
std::string json_text(const dori_core::Json* value);

// A number rounded down (`floor`) or toward zero into the signed 64-bit
// range: NaN counts 0, values past either end count as that end. None for
// a value that is no number.
std::optional<std::int64_t> json_integer(const dori_core::Json* value, bool floor);

// A waypoint's place: "{x}, {y}, {z}  -  {place}" with the coordinates
// rounded down (0 when missing) and the world name, else the dimension.
std::string waypoint_place(const dori_core::Json& waypoint);
// The title colour 0xRRGGBB of a waypoint's numeric "color", opaque.
std::optional<dori_ui::color::Color> waypoint_colour(const dori_core::Json& waypoint);

}  // namespace dori_launcher::screens::social::friends
