#pragma once
// The service client's context: the part every service object shares, and
// the service objects, each reference-counted.

#include <memory>

#include "dori/core/env.hpp"

namespace dori_net::social {
class ServiceSession;
}
namespace dori_net::social::store {
struct StoreState;
}
namespace dori_net::social::skin_heads {
struct HeadCache;
}
namespace dori_net::modrinth {
class Lookup;
}

namespace dori_net::core {

class Hooks;

// Where the launcher lives and how work reaches the UI thread.
struct SharedCore {
  dori_core::Env env;
  std::shared_ptr<Hooks> hooks;
};

struct ServiceContext {
  std::shared_ptr<const SharedCore> core;
  std::shared_ptr<social::ServiceSession> session;  // the launcher service's session
  std::shared_ptr<social::store::StoreState> store;
  std::shared_ptr<social::skin_heads::HeadCache> heads;
  std::shared_ptr<const modrinth::Lookup> catalogue;
};

}  // namespace dori_net::core
