#pragma once
// The scripted smoke-test mode, chosen by the launcher property
// dori.gateTour.

#include <memory>
#include <string>

#include "dori/core/env.hpp"
#include "dori/net/core/context.hpp"

namespace dori_launcher::gate_a {

// Runs the scripted session; its exit code. Not part of this build yet: it
// says so and answers 1.
int run(const dori_core::Env& env, const std::shared_ptr<const dori_net::core::ServiceContext>& net,
        const std::string& tour);

}  // namespace dori_launcher::gate_a
