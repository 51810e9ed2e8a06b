/*
 * Warms the caches for a wing, deletes its files and then asks the loaders again, so whatever they
 * still return must have been cached. The rigs are probed with a style that no warm-up uses, which
 * tells cached rigs from ones built by the probe. The last test follows the performance mode
 * setting: when its file is read again, and how a change makes cached assets invalid.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "dori/ui/wings3d/assets.hpp"
#include "dori/ui/wings3d/living.hpp"
#include "dori/ui/wings3d/rigs.hpp"
#include "wings3d/wing_files.hpp"

namespace {

namespace w3 = dori_ui::wings3d;
using wings3d_test::living_file;
using wings3d_test::LivingBlock;
using wings3d_test::MeshPart;
using wings3d_test::WingFolders;

class WarmUp : public ::testing::Test {
 protected:
  WarmUp() {
    const MeshPart part = wings3d_test::part_of(wings3d_test::two_arms());
    LivingBlock block;
    // Delays and codes are per vertex, crown flags per triangle. The two arms of 10 squares give
    // 44 vertices and 120 indices, so 44 delays, 44 codes and 40 flags.
    block.delays.assign(part.vertices.size(), 0.25f);
    block.codes.assign(part.vertices.size(), 9);
    block.crown.assign(part.indices.size() / 3, 1);
    // Each id gets the same mesh and the same living files, so differences between the cases come
    // from the id alone.
    for (const char* id : {"tentacle", "neon", "plain"}) {
      folders_.write_wing(id, {part});
      folders_.write_living(id, living_file({block}));
    }
  }
  void performance_mode(bool on) const {
    dori::testsupport::write_file(folders_.env.data_dir / "config" / "launcher-settings.json",
                                  on ? R"({"performanceMode": true})" : "{}");
  }
  // Removes every file of the wing: what is still had comes from the caches.
  void forget(const std::string& id) const {
    // Removing a file that is not there is no error, so a wing may be forgotten twice.
    folders_.remove_resource("wings/" + id + ".vmesh");
    folders_.remove_resource("wings/textures/" + id + ".png");
    for (const char* suffix : {"_living.bin", "_energy.png", "_crown.png"}) {
      folders_.remove_resource("wings/textures/living/" + id + suffix);
    }
  }
  // The style of the first part's rig in the list the cache gives for the
  // id, built now with style 7 unless one was cached.
  int cached_rig_style(const std::string& id, const w3::WingModel& model) const {
    // The probe fills the cache itself when nothing was there, so its answer tells about the
    // warm-up only the first time it is asked for an id. A part without a rig gives -1.
    const auto list = w3::load_rigs(id, model.parts, 7);
    return list->at(0) ? list->at(0)->rig_style : -1;
  }

  WingFolders folders_{{"tentacle", "neon", "plain"}};
};

TEST_F(WarmUp, EachIdWarmsWhatItsViewerUses) {
  performance_mode(false);
  const struct {
    const char* id;
    int rig_style;  // 7: no rigs were built
    bool living;
  } cases[] = {
      {"tentacle", 0, false},
      {"neon", 3, false},  // its preset's style
      {"plain", 7, true},
  };
  for (const auto& c : cases) {
    w3::load_wing_model(folders_.env, c.id);
    forget(c.id);
    // The mesh file is gone by now, so a model here can only be the cached one.
    const auto model = w3::load_wings(folders_.env, c.id);
    ASSERT_TRUE(model) << c.id;
    EXPECT_EQ(w3::load_living_textures(folders_.env, c.id, model->parts) != nullptr, c.living) << c.id;
    EXPECT_EQ(cached_rig_style(c.id, *model), c.rig_style) << c.id;
  }
  // An id outside the wing list must come back without an exception, which would fail the test.
  w3::load_wing_model(folders_.env, "unknown");
}

TEST_F(WarmUp, ThePerformanceModeWarmsTheModelOnly) {
  performance_mode(true);
  for (const char* id : {"tentacle", "neon", "plain"}) {
    w3::load_wing_model(folders_.env, id);
    forget(id);
    const auto model = w3::load_wings(folders_.env, id);
    ASSERT_TRUE(model) << id;
    EXPECT_EQ(cached_rig_style(id, *model), 7) << id;
    // The living files existed during the warm-up and are gone now, so null means they were not
    // loaded then.
    EXPECT_EQ(w3::load_living_textures(folders_.env, id, model->parts), nullptr) << id;
  }
}

TEST_F(WarmUp, ThePerformanceModeIsReadOnceAndAgainWhenTheFileChanges) {
  namespace fs = std::filesystem;
  const fs::path file = folders_.env.data_dir / "config" / "launcher-settings.json";
  EXPECT_FALSE(w3::known_performance_mode(folders_.env)) << "nothing read yet";
  performance_mode(true);
  EXPECT_TRUE(w3::performance_mode(folders_.env));
  EXPECT_EQ(w3::known_performance_mode(folders_.env), true);
  const auto neon = w3::load_assets(folders_.env, "neon");
  ASSERT_TRUE(neon);
  EXPECT_FALSE(neon->rigs) << "no rigs in performance mode";
  EXPECT_EQ(w3::cached_assets(folders_.env, "neon"), neon);

  // The same bytes' length and time stamp: the file is taken as unchanged.
  const fs::file_time_type written = fs::last_write_time(file);
  // Dropping the space makes up for the longer word: both texts are 25 bytes long.
  dori::testsupport::write_file(file, R"({"performanceMode":false})");
  ASSERT_EQ(fs::file_size(file), std::string(R"({"performanceMode": true})").size());
  // Writing moved the time stamp, so the old one is put back; only the content differs now.
  fs::last_write_time(file, written);
  EXPECT_TRUE(w3::performance_mode(folders_.env)) << "not read again";

  fs::last_write_time(file, written + std::chrono::seconds(2));
  // Has to come before the next check, which reads the file and replaces the remembered value.
  EXPECT_EQ(w3::known_performance_mode(folders_.env), true) << "a look-up never reads";
  EXPECT_FALSE(w3::performance_mode(folders_.env)) << "read again once it changed";
  EXPECT_EQ(w3::cached_assets(folders_.env, "neon"), nullptr) << "loaded under the other mode";
  const auto again = w3::load_assets(folders_.env, "neon");
  ASSERT_TRUE(again);
  ASSERT_TRUE(again->rigs);
  EXPECT_EQ(again->rigs->at(0)->rig_style, 3);
  EXPECT_EQ(w3::cached_assets(folders_.env, "neon"), again);
}

}  // namespace
