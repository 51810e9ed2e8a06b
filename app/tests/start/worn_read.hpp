#pragma once
// A read of the equip files as a Store page asks for it, landed: what the
// Store's tiles and pages show as worn after it.

#include <gtest/gtest.h>

#include "dori/launcher/screens/store/worn_state.hpp"
#include "dori/ui/node/node_id.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

inline void read_worn(BuiltShell& shell) {
  screens::store::worn_state::read_again(shell.ui(), dori_ui::node::NodeId{});
  EXPECT_TRUE(shell.world.settle());
}

}  // namespace dori_launcher::testing
