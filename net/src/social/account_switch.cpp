#include "dori/net/social/account_switch.hpp"

namespace dori_net::social {

// The presence side comes with the social service client.
void switch_account(const std::shared_ptr<Social>&, const std::optional<auth::session::MinecraftSession>&) {}

}  // namespace dori_net::social
