/*
 * Declines every scripted run: it logs a warning with the tour's name and returns 1.
 */
#include "dori/launcher/gate_a.hpp"

#include "dori/launcher/log.hpp"

namespace dori_launcher::gate_a {

int run(const dori_core::Env&, const std::shared_ptr<const dori_net::core::ServiceContext>&, const std::string& tour) {
  log_warn("The scripted run " + tour + " can't start", "this build has no scripted smoke-test mode");
  return 1;
}

}  // namespace dori_launcher::gate_a
