/*
 * Brings skin models from a worker to the figures that show them. A request first looks among the
 * kept models, which answer at once on the calling thread; otherwise a background job builds the
 * model, and its completion keeps it and hands it on if the host still wants it. Player and emote
 * models go through the same kind of store, each with its own byte budget. The viewer functions
 * build on this: one turns a finished model into a rotating viewer, another supplies the hook that
 * puts wings on it.
 */
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/lru_bytes.hpp"
#include "dori/ui/scene3d/scene.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::stage_figure {
namespace {

using dori_ui::ui::Ui;
namespace skin3d = dori_ui::skin3d;

// What a model holds: its meshes' numbers and its textures' texels.
std::uint64_t model_bytes(const dori_ui::scene3d::Scene3D& scene) {
  // A texture used as both the diffuse and the self-illumination map of a material is counted
  // twice.
  std::uint64_t bytes = 0;
  for (const dori_ui::scene3d::Mesh& m : scene.meshes) {
    bytes += m.points.size() * sizeof(float) + m.tex_coords.size() * sizeof(float) +
             m.faces.size() * sizeof(std::int32_t) + m.smoothing_groups.size() * sizeof(std::uint32_t);
  }
  for (const std::shared_ptr<const dori_ui::scene3d::PhongMaterial>& material : scene.materials) {
    if (!material) continue;
    for (const auto& map : {material->diffuse_map, material->self_illumination_map}) {
      if (!map) continue;
      for (const dori_ui::scene3d::texture::Level& level : map->levels()) bytes += level.texels.size();
    }
  }
  return bytes;
}

// The models of the last skins built without a cloak or a step before,
// by skin, bounded in the bytes they hold, the least recently used out.
// UI thread.
template <class Model>
class KeptModels {
 public:
  explicit KeptModels(std::uint64_t budget) : kept_(budget) {}
  std::shared_ptr<const Model> find(const figure::Skin& skin) {
    // The shared pointer is copied out, so the caller's model lives on even if its entry is
    // dropped later.
    const std::shared_ptr<const Model>* kept = kept_.find(key_of(skin));
    return kept ? *kept : nullptr;
  }
  void keep(const figure::Skin& skin, const Model& model) {
    std::string key = key_of(skin);
    // Two requests for one skin can both miss and both build; the second result is dropped here
    // and the first entry stays.
    if (kept_.contains(key)) return;
    // The key holds the whole picture, so its size counts against the budget too.
    const std::uint64_t bytes = model_bytes(model.scene) + key.size();
    (void)kept_.insert(std::move(key), std::make_shared<const Model>(model), bytes);
  }
  std::uint64_t bytes() const { return kept_.bytes(); }

 private:
  // The picture's bytes and the arm width.
  static std::string key_of(const figure::Skin& skin) {
    // Keyed by content, not by pointer: the same picture loaded twice finds one entry, while its
    // slim and wide models stay apart. The picture must not be null; callers check that first.
    std::string key(skin.png->begin(), skin.png->end());
    key += skin.slim ? 's' : 'c';
    return key;
  }
  dori::LruBytes<std::string, std::shared_ptr<const Model>> kept_;
};

template <class Model>
KeptModels<Model>& kept_models() {
  // Each model type gets a store of its own, and its budget is fixed at the first call.
  static KeptModels<Model> kept(std::is_same_v<Model, skin3d::emote::EmoteModel> ? kKeptEmoteModelBytes
                                                                                 : kKeptModelBytes);
  return kept;
}

// Whether the host still wants the figure: it lives and, while a
// placeholder stands for the figure, shows only that.
bool still_wanted(const Ui& ui, NodeId host, const std::optional<NodeId>& placeholder) {
  // A host that meanwhile shows something else, or more than the placeholder, has moved on, and a
  // late model must not replace that. Without a placeholder being alive is enough.
  if (!ui.live(host)) return false;
  if (!placeholder) return true;
  const std::vector<NodeId> shown = ui.children(host);
  return shown.size() == 1 && shown.front() == *placeholder;
}

}  // namespace

std::uint64_t kept_model_bytes() {
  return kept_models<skin3d::PlayerModel>().bytes() + kept_models<skin3d::emote::EmoteModel>().bytes();
}

// `done` may run before this returns: at once with nothing for a missing picture, or with a copy
// of a kept model. After a worker's build it runs only if the host still wants the figure, so a
// caller cannot count on being called back.
void model_on_worker(Ui& ui, FigureOrder order, ModelDone done) {
  if (!order.skin.png) return done(ui, std::nullopt);
  // The cape is built into the model but is no part of the key, so a caped model must be neither
  // looked up nor kept. An order with a `prepare` step goes to the worker too, as a hit would skip
  // that step.
  const bool plain = order.reuse && (!order.cape || order.cape->empty()) && !order.prepare;
  if (plain) {
    if (const std::shared_ptr<const skin3d::PlayerModel> kept = kept_models<skin3d::PlayerModel>().find(order.skin)) {
      done(ui, std::optional<skin3d::PlayerModel>(*kept));
      return;
    }
  }
  // Taken before the calls' arguments are made: the completion below moves
  // the skin out of the order, and the arguments may be made in any order.
  std::shared_ptr<const std::vector<std::uint8_t>> png = order.skin.png;
  const bool slim = order.skin.slim;
  widgets::background(
      ui,
      [png = std::move(png), slim, frames = std::move(order.cape), prepare = std::move(order.prepare)] {
        // Runs on the worker, ahead of the build.
        if (prepare) prepare();
        std::optional<std::vector<skin3d::CapeFrame>> cape;
        // Copied, since the order's frames are shared and const; an empty list counts as no cape.
        if (frames && !frames->empty()) cape = *frames;
        return skin3d::build_player_model(*png, slim, std::move(cape));
      },
      [host = order.host, placeholder = order.placeholder, plain, skin = std::move(order.skin),
       done = std::move(done)](Ui& u, std::optional<skin3d::PlayerModel> model) {
        // Kept before the host is checked, so a build whose host has gone still serves the next
        // request for that skin.
        if (plain && model) kept_models<skin3d::PlayerModel>().keep(skin, *model);
        if (still_wanted(u, host, placeholder)) done(u, std::move(model));
      });
}

// Works like `model_on_worker`, but with no cape or placeholder: after a build, a live host is all
// that `done` needs. A kept model is handed over without looking at the host.
void emote_model_on_worker(Ui& ui, const figure::Skin& skin, NodeId host, EmoteModelDone done) {
  if (!skin.png) return done(ui, std::nullopt);
  KeptModels<skin3d::emote::EmoteModel>& kept = kept_models<skin3d::emote::EmoteModel>();
  if (const std::shared_ptr<const skin3d::emote::EmoteModel> model = kept.find(skin)) {
    done(ui, std::optional<skin3d::emote::EmoteModel>(*model));
    return;
  }
  widgets::background(
      ui, [png = skin.png, slim = skin.slim] { return skin3d::emote::build_emote_model(*png, slim); },
      [host, skin, done = std::move(done)](Ui& u, std::optional<skin3d::emote::EmoteModel> model) {
        if (model) kept_models<skin3d::emote::EmoteModel>().keep(skin, *model);
        if (u.live(host)) done(u, std::move(model));
      });
}

NodeId turning_viewer(Ui& ui, skin3d::PlayerModel model, double yaw, OnBuilt on_built) {
  skin3d::ViewerOptions options;
  options.yaw = yaw;
  options.drag = true;
  options.auto_rotate = true;
  options.on_built = std::move(on_built);
  return skin3d::create_viewer_with(ui, std::move(model), std::move(options));
}

void viewer_on_worker(Ui& ui, FigureOrder order, double yaw, OnBuilt on_built, ViewerDone done) {
  model_on_worker(ui, std::move(order),
                  [yaw, on_built = std::move(on_built), done = std::move(done)](
                      Ui& u, std::optional<skin3d::PlayerModel> model) mutable {
                    // An unreadable skin passes on as nothing, and `on_built` is then dropped
                    // unused. The lambda is mutable because `on_built` is moved out of it, which
                    // allows for a single call.
                    if (!model) return done(u, std::nullopt);
                    done(u, turning_viewer(u, std::move(*model), yaw, std::move(on_built)));
                  });
}

// `choose` is asked when the hook runs, not when it is made, so the wings are those chosen by
// then. With no choice the figure gets none and `keep` is not called.
OnBuilt wings_on_figure(std::function<std::optional<FigureWings>()> choose, std::function<void(Ui&, WornWings)> keep) {
  return [choose = std::move(choose), keep = std::move(keep)](Ui& ui, const dori_ui::wings3d::SubSceneHandle& sub,
                                                              dori_ui::scene3d::SceneNodeId root) {
    std::optional<FigureWings> wings = choose();
    if (!wings) return;
    WornWings worn = dori_ui::wings3d::create(ui, app::app()->env(), sub, root);
    {
      // The borrow ends with this block, before `set_look` is given the same object.
      const auto borrow = worn.second->borrow();
      borrow->mode = wings->motion;
      if (wings->look) borrow->look = *wings->look;
    }
    // The pose the wings are first shown in comes with their motion and look.
    dori_ui::wings3d::set_look(worn.first, worn.second, ui, wings->wing_id);
    // Last, since the wings are moved away here; `keep` receives them with their look already set.
    keep(ui, std::move(worn));
  };
}

}  // namespace dori_launcher::screens::stage_figure
