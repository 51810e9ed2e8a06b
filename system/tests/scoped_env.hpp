#pragma once
// Sets or unsets one environment variable for a test and restores it after.

#include "dori/testsupport/scoped_env.hpp"

namespace dori_system::testing {

using dori::testsupport::ScopedEnv;

}  // namespace dori_system::testing
