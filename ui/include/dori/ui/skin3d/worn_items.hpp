#pragma once
// The viewers that show worn items, and their rebuilds: a registered
// viewer gets its pieces built off the UI thread and installed, and every
// live viewer is built again whenever the wear settings or try-on previews
// change anywhere in the program. One build per viewer runs at a time: a
// request meanwhile runs once more after that build's install.

#include <cstdint>
#include <memory>
#include <optional>

#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/skin3d/wear3d.hpp"

namespace dori_ui::skin3d::wear3d {

// The wear context the builds read (UI thread); while none is set no
// viewer is registered or built.
void set_wear_context(std::shared_ptr<const dori_core::Env> context);
std::shared_ptr<const dori_core::Env> wear_context();

// Registers the viewer with a worn-item group under the parent (and the
// part anchors when its limbs move) and starts its first build; its id,
// none without a wear context.
std::optional<std::uint64_t> attach(ui::Ui& ui, std::shared_ptr<scene3d::view::SubScene> sub_scene,
                                    scene3d::SceneNodeId parent, std::optional<LimbAnchors> limbs, bool slim);
// Starts a build of the registered viewer's pieces, or marks one more to
// run after the build that runs now.
void rebuild(ui::Ui& ui, std::uint64_t viewer);
// Any thread: posts the rebuild of every live viewer to the UI thread of
// the last registration; nothing before any viewer was registered.
void rebuild_all();

// Builds started since the process began, and this thread's builds that
// run now (waiting for their install).
std::uint64_t builds_started();
std::size_t builds_running();
// Forgets the mailbox of the last registration (tests).
void forget_mailbox_for_tests();

}  // namespace dori_ui::skin3d::wear3d
