#pragma once
// The player's figure on the cosmetic stages, the Locker's and the store
// item pages': the skin's model built on a worker (the UI thread builds no
// model) and handed back while its stage still wants it, the viewer that
// shows it turning, and the wings it may wear. UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/ui/node/node_id.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/wings3d/wings.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::stage_figure {

using dori_ui::node::NodeId;
using CapeFrames = std::shared_ptr<const std::vector<dori_ui::skin3d::CapeFrame>>;
using OnBuilt = decltype(dori_ui::skin3d::ViewerOptions::on_built);

// What a figure is built from and where it is wanted.
struct FigureOrder {
  figure::Skin skin;
  // The model is handed on while the host lives and, when a placeholder is
  // given, still shows only that placeholder.
  NodeId host;
  std::optional<NodeId> placeholder = std::nullopt;
  // The cloak's frames, copied on the worker; none or empty: no cloak.
  CapeFrames cape = {};
  // Run on the worker before the model is built (files the figure needs).
  std::function<void()> prepare = nullptr;
  // A figure without a cloak or a step before it, of a skin built so
  // before, is handed on at once from a copy of the model kept then.
  bool reuse = false;
};

// The models of skins built before (the figures of `reuse` orders, the
// emote figures) are kept within these many bytes of meshes and textures
// for each of the two kinds, the least recently used out: room for the
// figure of the skin shown and the one before. A figure holds about 3 MB,
// most of it its two textures; an emote figure of a skin whose outer layer
// is opaque all over about 10 MB, which a smaller bound would never keep.
inline constexpr std::uint64_t kKeptModelBytes = std::uint64_t{6} << 20;
inline constexpr std::uint64_t kKeptEmoteModelBytes = std::uint64_t{24} << 20;
// The bytes the kept models of both kinds hold.
std::uint64_t kept_model_bytes();

using ModelDone = std::function<void(dori_ui::ui::Ui&, std::optional<dori_ui::skin3d::PlayerModel>)>;
using ViewerDone = std::function<void(dori_ui::ui::Ui&, std::optional<NodeId>)>;

// Builds the order's model on a worker; `done` then runs on the UI thread
// with it, or with none for a skin that does not read, while the host still
// wants it. A skin without a picture gets none at once.
void model_on_worker(dori_ui::ui::Ui& ui, FigureOrder order, ModelDone done);

// The emote viewer's model of the skin, built on a worker (a skin built so
// before is handed on at once from a copy of the model kept then); `done`
// then runs on the UI thread with it, or with none for a skin that does not
// read, while the host lives.
using EmoteModelDone = std::function<void(dori_ui::ui::Ui&, std::optional<dori_ui::skin3d::emote::EmoteModel>)>;
void emote_model_on_worker(dori_ui::ui::Ui& ui, const figure::Skin& skin, NodeId host, EmoteModelDone done);

// The stage's viewer of a model: turned `yaw` degrees, turned by a drag,
// zoomed by the wheel and turning by itself; `on_built` runs once the
// figure stands.
NodeId turning_viewer(dori_ui::ui::Ui& ui, dori_ui::skin3d::PlayerModel model, double yaw, OnBuilt on_built = nullptr);

// `model_on_worker`, then `done` with the model's turning viewer (none for
// a skin that does not read).
void viewer_on_worker(dori_ui::ui::Ui& ui, FigureOrder order, double yaw, OnBuilt on_built, ViewerDone done);

// The wings a figure gets once it stands: the pair, their motion (0 idle
// ... 5 swim) and, when given, the look in place of the default one.
struct FigureWings {
  std::string wing_id;
  std::uint8_t motion = 0;
  std::optional<dori_core::data::wings::WingLook> look;
};
using WornWings = std::pair<dori_ui::wings3d::SubSceneHandle, dori_ui::wings3d::WingsHandle>;

// The viewer's hook that puts the wings `choose` names under the figure's
// root (none: the figure goes without) and hands them to `keep`.
OnBuilt wings_on_figure(std::function<std::optional<FigureWings>()> choose,
                        std::function<void(dori_ui::ui::Ui&, WornWings)> keep);

}  // namespace dori_launcher::screens::stage_figure
