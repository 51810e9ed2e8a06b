/*
 * Installs a null backend and checks that backend() still returns an object, a NoBackend, that
 * reports nothing owned or known and turns a purchase down with a message.
 */
#include "dori/core/network/backend.hpp"

#include <gtest/gtest.h>

namespace {

using dori_core::network::Backend;
using dori_core::network::NoBackend;

TEST(NoBackend, AnswersAsAServiceThatIsNotThereYet) {
  dori_core::network::install(nullptr);
  const std::shared_ptr<Backend> none = dori_core::network::backend();
  ASSERT_TRUE(none);
  EXPECT_NE(dynamic_cast<NoBackend*>(none.get()), nullptr);
  EXPECT_EQ(none->session_token(), std::nullopt);
  EXPECT_FALSE(none->is_owned("cape_red_code"));
  EXPECT_FALSE(none->is_owned(""));
  EXPECT_TRUE(none->owned_ids().empty());
  EXPECT_EQ(none->coin_balance(), std::nullopt);  // no balance held
  EXPECT_FALSE(none->wallet_known());
  EXPECT_FALSE(none->is_owner());
  EXPECT_EQ(none->buy("wings_aurora"), "Not connected to the Dori server yet - try again in a moment");
  // These two return nothing to compare; they only have to be callable without a service.
  none->release_waiting_game("profile");
  none->skin_changed("uuid", "png");
}

}  // namespace
