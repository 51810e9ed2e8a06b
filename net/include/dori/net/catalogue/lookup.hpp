#pragma once
// The party code's own Modrinth look-ups: the version of a mod file by its
// SHA-1, and a project's Fabric versions for one game version. Calls block,
// rate-limit waits included: worker threads only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/modrinth/records.hpp"
#include "dori/net/http.hpp"
#include "dori/result.hpp"

namespace dori_net::modrinth {

class Lookup {
 public:
  virtual ~Lookup() = default;
  // Nothing when anything fails, an unknown digest included.
  virtual std::optional<dori_core::modrinth::ProjectVersion> version_by_hash(std::string_view sha1) const = 0;
  // In reply order; the error carries one text.
  virtual dori::Result<std::vector<dori_core::modrinth::ProjectVersion>> versions_for(
      std::string_view project, std::string_view game_version) const = 0;
};

class Client final : public Lookup {
 public:
  Client();  // its own agent, 10 s to connect, redirects followed
  explicit Client(dori_net::http::Agent agent) : agent_(std::move(agent)) {}

  std::optional<dori_core::modrinth::ProjectVersion> version_by_hash(std::string_view sha1) const override;
  dori::Result<std::vector<dori_core::modrinth::ProjectVersion>> versions_for(
      std::string_view project, std::string_view game_version) const override;

 private:
  dori_net::http::Agent agent_;
};

// GET with the catalogue User-Agent and a 20 s limit, sent again after each
// HTTP 429 (at most three waits); the body as text or one error text.
dori::Result<std::string> get(const dori_net::http::Agent& agent, const std::string& url);

}  // namespace dori_net::modrinth
