#include "dori/ui/skin3d/worn_items.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "dori/core/data/wear.hpp"
#include "dori/core/env.hpp"
#include "dori/thread.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::skin3d::wear3d {

namespace {

// The UI thread's wear context and the builds of its viewers.
struct Builds {
  std::shared_ptr<const dori_core::Env> context;
  struct Running {
    bool again = false;  // asked for while it ran
  };
  std::map<std::uint64_t, Running> running;
};

Builds& builds() {
  thread_local Builds b;
  return b;
}

// The mailbox of the UI thread that registered last.
struct MailboxSlot {
  std::mutex mutex;
  std::optional<app::Wake> wake;
};

MailboxSlot& mailbox() {
  static MailboxSlot slot;
  return slot;
}

std::atomic<std::uint64_t> started{0};

std::optional<bool> slim_of(std::uint64_t viewer) {
  std::optional<bool> slim;
  visit_targets([&](std::vector<WearTarget>& targets) {
    for (const WearTarget& t : targets) {
      if (t.id == viewer) slim = t.slim;
    }
  });
  return slim;
}

void finished(ui::Ui& ui, std::uint64_t viewer) {
  const auto it = builds().running.find(viewer);
  if (it == builds().running.end()) return;
  const bool again = it->second.again;
  builds().running.erase(it);
  if (again) rebuild(ui, viewer);
}

// The pieces go to the viewer, then a build asked for meanwhile starts.
struct InstallBuilt {
  std::uint64_t viewer = 0;
  std::shared_ptr<std::vector<WearPiece>> pieces;
  void operator()(ui::Ui& ui) const {
    install(ui, viewer, std::move(*pieces));
    finished(ui, viewer);
  }
};

void rebuild_live(ui::Ui& ui) {
  std::vector<std::uint64_t> ids;
  visit_targets([&](std::vector<WearTarget>& targets) {
    std::erase_if(targets, [&](const WearTarget& t) { return !ui.live(t.sub_scene->host); });
    for (const WearTarget& t : targets) ids.push_back(t.id);
  });
  std::erase_if(builds().running, [&](const auto& entry) { return !std::ranges::count(ids, entry.first); });
  for (std::uint64_t id : ids) rebuild(ui, id);
}

}  // namespace

void set_wear_context(std::shared_ptr<const dori_core::Env> context) { builds().context = std::move(context); }

std::shared_ptr<const dori_core::Env> wear_context() { return builds().context; }

std::optional<std::uint64_t> attach(ui::Ui& ui, std::shared_ptr<scene3d::view::SubScene> sub_scene,
                                    scene3d::SceneNodeId parent, std::optional<LimbAnchors> limbs, bool slim) {
  if (!builds().context) return std::nullopt;
  scene3d::SceneNodeId group = 0;
  {
    const scene3d::view::SubScene::Borrow state = sub_scene->borrow();
    group = state->scene.add_node(scene3d::Group{});
    state->scene.attach(parent, group);
  }
  scene3d::view::SubScene::invalidate(sub_scene, ui);
  const std::uint64_t id = add_target(std::move(sub_scene), group, limbs, slim);
  {
    std::lock_guard lock(mailbox().mutex);
    mailbox().wake = ui.waker();
  }
  static std::once_flag listening;
  std::call_once(listening, [] { dori_core::data::wear::changed().subscribe(rebuild_all); });
  rebuild(ui, id);
  return id;
}

void rebuild(ui::Ui& ui, std::uint64_t viewer) {
  const std::shared_ptr<const dori_core::Env> context = builds().context;
  if (!context) return;
  const std::optional<bool> slim = slim_of(viewer);
  if (!slim) return;
  if (const auto it = builds().running.find(viewer); it != builds().running.end()) {
    it->second.again = true;
    return;
  }
  builds().running[viewer] = {};
  started.fetch_add(1, std::memory_order_relaxed);
  const bool spawned = dori::thread::spawn_behind("dori-wear", [context, wake = ui.waker(), viewer, slim = *slim] {
    auto pieces = std::make_shared<std::vector<WearPiece>>(build_pieces(*context, slim));
    (void)wake.post(InstallBuilt{viewer, std::move(pieces)});
  }).ok();
  // No thread: the next request tries again.
  if (!spawned) builds().running.erase(viewer);
}

void rebuild_all() {
  std::optional<app::Wake> wake;
  {
    std::lock_guard lock(mailbox().mutex);
    wake = mailbox().wake;
  }
  if (!wake) return;
  (void)wake->post(app::Task{rebuild_live, "dori_ui::skin3d::wear3d::rebuild_all"});
}

std::uint64_t builds_started() { return started.load(std::memory_order_relaxed); }

std::size_t builds_running() { return builds().running.size(); }

void forget_mailbox_for_tests() {
  std::lock_guard lock(mailbox().mutex);
  mailbox().wake.reset();
}

}  // namespace dori_ui::skin3d::wear3d
