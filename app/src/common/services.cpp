/*
 * Turns the program's arguments and environment into service options, and builds from them the
 * context through which the launcher reaches its network services. The social store, the social
 * client, the skin heads and the network backend share one core, so they work with the same
 * environment, hooks and admin token. Each client gets an HTTP agent of its own.
 */
#include "dori/launcher/common/services.hpp"

#include <chrono>
#include <cstdlib>

#include "dori/launcher/common/log.hpp"
#include "dori/net/catalogue/lookup.hpp"
#include "dori/net/core/net_backend.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/net/social/skin_heads.hpp"
#include "dori/net/social/social.hpp"
#include "dori/net/social/store.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher {
namespace {

using std::chrono::seconds;

dori_net::http::Agent agent(seconds limit) {
  return dori_net::http::agent_with_timeouts(limit, dori_net::http::RedirectPolicy::Normal);
}

}  // namespace

ServiceOptions service_options(std::span<const std::string> args) {
  ServiceOptions options;
  options.tour = dori_net::core::tour_flags_from_properties();
  for (const std::string& arg : args) {
    // Matches the bare property and the form with a value, but not a longer name such as
    // -Ddori.adminTokenFile. The value stays out of the log, and one warning covers repeats.
    if (arg == "-Ddori.adminToken" || arg.starts_with("-Ddori.adminToken=")) {
      log_warn("Ignored the launcher property dori.adminToken", "the admin token is read from DORI_ADMIN_TOKEN only");
      break;
    }
  }
  // An unset, empty or non-UTF-8 variable leaves the option at its default.
  if (const char* token = std::getenv("DORI_ADMIN_TOKEN"); token && *token && dori::utf8::valid(token)) {
    options.admin_token = token;
  }
  return options;
}

std::shared_ptr<const dori_net::core::ServiceContext> make_service_context(const dori_core::Env& env,
                                                                          std::shared_ptr<dori_net::core::Hooks> hooks,
                                                                          ServiceOptions options) {
  // Filled in completely before the clients below receive it.
  auto core = std::make_shared<dori_net::core::SharedCore>();
  core->env = env;
  core->hooks = std::move(hooks);
  core->tour = std::move(options.tour);
  core->admin_token = std::move(options.admin_token);

  auto context = std::make_shared<dori_net::core::ServiceContext>();
  context->catalogue = std::make_shared<const dori_net::modrinth::Client>(agent(seconds(15)));
  context->core = core;
  // The store comes before the social client, and the heads before the backend, because each is
  // passed on.
  context->store = std::make_shared<dori_net::social::store::StoreState>(core, agent(seconds(10)));
  context->social = dori_net::social::Social::create(core, context->store, agent(seconds(10)));
  context->heads = std::make_shared<dori_net::social::skin_heads::Heads>(core, agent(seconds(10)));
  context->mod_sync = std::make_shared<dori_net::party::mod_sync::Context>();
  context->mod_sync->data_dir = env.data_dir;
  context->mod_sync->agent = agent(seconds(10));
  dori_core::network::install(std::make_shared<dori_net::core::NetBackend>(core, context->store, context->heads));
  return context;
}

}  // namespace dori_launcher
