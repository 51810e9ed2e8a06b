#include "dori/launcher/screens/social/friends/texts.hpp"

#include <cmath>
#include <limits>

#include "dori/clock.hpp"
#include "dori/core/server.hpp"
#include "dori/launcher/screens/home/panels.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::social::friends {
namespace {

using dori_core::Json;
using Limits = std::numeric_limits<std::int64_t>;

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 86'400'000;

// now - then without overflow: the far past and future end at the range.
std::int64_t elapsed_since(std::int64_t now, std::int64_t then) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(now, then, &out)) return then < 0 ? Limits::max() : Limits::min();
  return out;
}

const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::string with_detail(const std::optional<std::string>& detail, std::string_view without, std::string_view prefix) {
  return detail ? std::string(prefix) + dori::utf8::shorten(*detail, kMessageChars) : std::string(without);
}

}  // namespace

std::string player_name(std::string_view name) { return dori::utf8::shorten(name, kNameChars); }
std::string message_text(std::string_view text) { return dori::utf8::shorten(text, kMessageChars); }

std::string time_ago(std::int64_t epoch_ms) {
  const std::int64_t now = std::max<std::int64_t>(dori::clock::now_millis(), 0);
  const std::int64_t elapsed = elapsed_since(now, epoch_ms);
  if (elapsed < kMinute) return "just now";
  const std::int64_t seconds = elapsed / 1000;
  if (elapsed < kHour) return std::to_string(seconds / 60) + "m ago";
  if (elapsed < kDay) return std::to_string(seconds / 3600) + "h ago";
  return std::to_string(seconds / 86400) + "d ago";
}

Presence presence(const dori_net::social::Friend& f) {
  // The square's colours: in a game, online elsewhere, offline.
  constexpr std::string_view kInGame = "#43d17a";
  constexpr std::string_view kElsewhere = "#f2c14e";
  constexpr std::string_view kOffline = "#7a7a80";
  if (f.online && f.activity) {
    const std::string kind = f.activity->kind.value_or("");
    const std::optional<std::string>& detail = f.activity->detail;
    if (kind == "realm") return {with_detail(detail, "Playing on a Realm", "On Realm "), kInGame};
    if (kind == "server") return {with_detail(detail, "Playing multiplayer", "Playing on "), kInGame};
    if (kind == "singleplayer") return {with_detail(detail, "Playing singleplayer", "Singleplayer - "), kInGame};
    if (kind == "launcher") return {"In the launcher", kElsewhere};
    return {"In the menus", kElsewhere};
  }
  // Online without a word of what they do: never "Offline" under ONLINE,
  // nor the offline square beside "Online".
  if (f.online) return {"Online", kElsewhere};
  if (f.last_seen > 0) return {"Offline - last seen " + time_ago(f.last_seen), kOffline};
  return {"Offline", kOffline};
}

std::string presence_text(const dori_net::social::Friend& f) { return presence(f).text; }

std::string_view status_colour(const dori_net::social::Friend& f) { return presence(f).colour; }

std::string request_count_text(std::size_t incoming, std::size_t outgoing) {
  std::string text = std::to_string(incoming);
  if (outgoing > 0) text += "  \u00b7  " + std::to_string(outgoing) + " sent";
  return text;
}

std::optional<std::string> unread_badge(std::int32_t unread) {
  if (unread <= 0) return std::nullopt;
  return unread > 99 ? std::string("99+") : std::to_string(unread);
}

bool in_party(const std::optional<dori_core::Json>& party, std::string_view uuid) {
  if (!party) return false;
  const Json* members = member(*party, "members");
  if (!members || !members->is_array()) return false;
  for (const Json& m : *members) {
    const Json* id = member(m, "uuid");
    if (id && id->is_string() && id->get_ref<const std::string&>() == uuid) return true;
  }
  return false;
}

std::optional<std::string> join_address(const dori_net::social::Friend& f) {
  if (!f.online) return std::nullopt;
  const std::optional<std::string> detail = home::panels::join_address(f.activity);
  if (!detail) return std::nullopt;
  std::string address(dori::unicode_space::trim(*detail));
  if (!dori_core::server::playable_address(address)) return std::nullopt;
  return address;
}

std::string json_text(const dori_core::Json* value) {
  if (!value || value->is_null()) return "null";
  if (value->is_string()) return value->get<std::string>();
  return value->dump();
}

std::optional<std::int64_t> json_integer(const dori_core::Json* value, bool floor) {
  if (!value || !value->is_number()) return std::nullopt;
  if (value->is_number_unsigned()) {
    const std::uint64_t u = value->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(Limits::max()) ? Limits::max() : static_cast<std::int64_t>(u);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  double d = value->get<double>();
  if (std::isnan(d)) return 0;
  d = floor ? std::floor(d) : std::trunc(d);
  // 2^63 is the first double past the range; -2^63 is its start.
  if (d >= 9223372036854775808.0) return Limits::max();
  if (d < -9223372036854775808.0) return Limits::min();
  return static_cast<std::int64_t>(d);
}

std::string waypoint_place(const dori_core::Json& waypoint) {
  const auto coordinate = [&](const char* key) {
    return std::to_string(json_integer(member(waypoint, key), true).value_or(0));
  };
  std::string place;
  if (const Json* world = member(waypoint, "worldName")) {
    place = json_text(world);
  } else if (const Json* dimension = member(waypoint, "dimension")) {
    place = json_text(dimension);
  }
  return coordinate("x") + ", " + coordinate("y") + ", " + coordinate("z") + "  -  " + message_text(place);
}

std::optional<dori_ui::color::Color> waypoint_colour(const dori_core::Json& waypoint) {
  const std::optional<std::int64_t> rgb = json_integer(member(waypoint, "color"), false);
  if (!rgb) return std::nullopt;
  const auto bits = static_cast<std::uint64_t>(*rgb);
  return dori_ui::color::Color{static_cast<double>((bits >> 16) & 0xFF) / 255.0,
                               static_cast<double>((bits >> 8) & 0xFF) / 255.0,
                               static_cast<double>(bits & 0xFF) / 255.0, 1.0};
}

}  // namespace dori_launcher::screens::social::friends
