#pragma once
// The service client as the process entry builds it: the options read from
// the launcher properties and the environment, the shared core and the
// service objects, each with its own HTTP agent.

#include <memory>
#include <span>
#include <string>

#include "dori/core/env.hpp"
#include "dori/net/core/context.hpp"

namespace dori_launcher {

struct ServiceOptions {
  dori_net::core::TourFlags tour;
  std::optional<std::string> admin_token;
};

// The tour flags from the launcher properties; the admin token only from
// DORI_ADMIN_TOKEN (a -Ddori.adminToken argument is ignored with a warning
// that does not repeat its value).
ServiceOptions service_options(std::span<const std::string> args);

// The shared core, the catalogue client and the service objects; also
// installs the service side of the core's backend table.
std::shared_ptr<const dori_net::core::ServiceContext> make_service_context(const dori_core::Env& env,
                                                                          std::shared_ptr<dori_net::core::Hooks> hooks,
                                                                          ServiceOptions options);

}  // namespace dori_launcher
