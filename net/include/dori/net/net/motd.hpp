#pragma once
// A server's message of the day as styled text runs: legacy section-sign
// codes and JSON text components, flattened in reading order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace dori_net::net::motd {

using Json = nlohmann::ordered_json;

struct Style {
  std::uint32_t color = 0xFFFFFFFF;  // ARGB
  bool bold = false;
  bool italic = false;
  bool underlined = false;
  bool strikethrough = false;
  bool operator==(const Style&) const = default;
};

struct Run {
  std::string text;  // never empty
  Style style;
  bool operator==(const Run&) const = default;
};

// The runs of a `description` value; nullptr or null gives none.
std::vector<Run> parse(const Json* value);

// Appends the runs of `text` with its section-sign codes, starting from
// `start`; a reset code returns to `start`.
void append_legacy(std::string_view text, const Style& start, std::vector<Run>& out);

}  // namespace dori_net::net::motd
