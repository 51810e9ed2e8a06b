#pragma once
// A fixture for the steps that download game files: the game data folder in
// a temporary folder, and the asset and Fabric Maven endpoints pointed at a
// loopback server.

#include <gtest/gtest.h>

#include <filesystem>

#include "dori/core/download/detail.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori::testsupport {

inline constexpr const char* kAbcSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";  // "abc"
inline constexpr const char* kXyzSha1 = "66b27417d37e024c46526c2f6d358a754fc552f3";  // "xyz"

class GameFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    dori_core::download::detail::forget_verified_files_for_tests();
    env_.data_dir = dir_ / "data";
    env_.game_data_dir = dir_ / "game";
    saved_ = dori_core::endpoints::current();
    dori_core::endpoints::Endpoints e;
    e.assets = server_.url("/objects");
    e.fabric_maven = server_.url("/fabric");
    dori_core::endpoints::install(e);
  }
  void TearDown() override {
    dori_core::endpoints::install(saved_);
    dori_core::download::detail::forget_verified_files_for_tests();
  }

  std::filesystem::path gamedata() const { return dir_ / "game" / "gamedata"; }

  TempDir dir_;
  dori_core::Env env_;
  FixtureServer server_;

 private:
  dori_core::endpoints::Endpoints saved_;
};

}  // namespace dori::testsupport
