#pragma once
// Catalogue project icons by address: downloaded once while in use, kept as
// bytes in a list of the 250 most recently used. Nothing is written to disk
// and nothing is decoded here.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/net/http.hpp"

namespace dori_net::icons {

inline constexpr std::size_t kMaxEntries = 250;
// The largest icon taken from a server.
inline constexpr std::uint64_t kMaxIconBytes = 4u << 20;

class Icons {
 public:
  explicit Icons(dori_net::http::Agent agent) : agent_(std::move(agent)) {}

  const dori_net::http::Agent& agent() const { return agent_; }
  std::vector<std::string> addresses() const;  // least recently used first

 private:
  friend std::optional<std::string> icon(Icons& icons, std::string_view address);
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> entries_;
  dori_net::http::Agent agent_;
};

// The icon's bytes; nothing for a blank address or a failed download (which
// is tried again next time). Blocks on a miss: worker threads only.
std::optional<std::string> icon(Icons& icons, std::string_view address);

}  // namespace dori_net::icons
