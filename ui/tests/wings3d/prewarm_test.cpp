// Wings loaded ahead on the pre-load worker, and the reset of the wing
// caches.

#include "dori/ui/aura_fx/prewarm.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <vector>

#include "dori/testsupport/wait.hpp"
#include "dori/thread.hpp"
#include "dori/ui/wings3d/model.hpp"
#include "wings3d/wing_files.hpp"

namespace dori_ui::aura_fx {
namespace {

// Jobs posted while the worker loads are replaced by the newest: A, then
// B and C during A's load, load A and C.
TEST(WingPrewarm, OnlyTheNewestWaitingJobIsLoaded) {
  const auto jobs = std::make_shared<PrewarmJob>();
  struct Seen {
    std::mutex lock;
    std::vector<std::string> ids;
    std::latch loading{1};
    std::latch go_on{1};
  };
  const auto seen = std::make_shared<Seen>();
  ASSERT_TRUE(dori::thread::spawn_detached("prewarm-test", [jobs, seen] {
    prewarm_worker(*jobs, [seen](const dori_core::Env&, std::string_view id) {
      if (id == "A") {
        seen->loading.count_down();
        seen->go_on.wait();
      }
      const std::lock_guard hold(seen->lock);
      seen->ids.emplace_back(id);
    });
  }));
  const dori_core::Env env;
  jobs->post({env, "A"});
  seen->loading.wait();
  jobs->post({env, "B"});
  jobs->post({env, "C"});
  seen->go_on.count_down();
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    const std::lock_guard hold(seen->lock);
    return seen->ids.size() == 2;
  }));
  const std::lock_guard hold(seen->lock);
  EXPECT_EQ(seen->ids, (std::vector<std::string>{"A", "C"}));
}

TEST(WingPrewarm, ResetEmptiesTheCachesWhileAHeldModelLives) {
  const wings3d_test::WingFolders folders({"a"});
  folders.write_wing("a", {wings3d_test::triangle_part()});
  const auto held = wings3d::load_wings(folders.env, "a");
  ASSERT_TRUE(held);
  clear_model_caches();
  ASSERT_FALSE(held->parts.empty()) << "the viewer's model intact";
  const auto again = wings3d::load_wings(folders.env, "a");
  ASSERT_TRUE(again);
  EXPECT_NE(again, held) << "made anew";
}

}  // namespace
}  // namespace dori_ui::aura_fx
