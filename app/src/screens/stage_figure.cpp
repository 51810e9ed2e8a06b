/*
 * Builds player and emote models from skin images on a worker and passes them to callbacks on the
 * UI thread. An order without a skin, or one answered from the kept models, calls its callback
 * before the function returns; the others call it later, and only if the host node still wants the
 * result. viewer_on_worker adds a turning viewer to model_on_worker, and wings_on_figure makes a
 * callback that puts wings on a figure once its scene is built.
 */
#include "dori/launcher/screens/stage_figure.hpp"

#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::stage_figure {
namespace {

using dori_ui::ui::Ui;
namespace skin3d = dori_ui::skin3d;

// The models of the last skins built without a cloak or a step before,
// by skin. UI thread.
template <class Model>
class KeptModels {
 public:
  // Compares the arm type and then the image's bytes, not the pointer, so the same skin loaded a
  // second time is found too. skin.png must not be null.
  std::shared_ptr<const Model> find(const figure::Skin& skin) const {
    for (const Kept& k : kept_) {
      if (k.slim == skin.slim && k.png == *skin.png) return k.model;
    }
    return nullptr;
  }
  // Keeps at most kKept models and drops the one added first. Being found doesn't renew an entry:
  // with A, B, C and D kept, adding E drops A even if A was just used.
  void keep(const figure::Skin& skin, const Model& model) {
    if (find(skin)) return;
    if (kept_.size() >= kKept) kept_.erase(kept_.begin());
    // Image and model are copied, so the entry doesn't depend on what the caller does with its
    // own.
    kept_.push_back({*skin.png, skin.slim, std::make_shared<const Model>(model)});
  }

 private:
  static constexpr std::size_t kKept = 4;
  struct Kept {
    std::vector<std::uint8_t> png;
    bool slim = false;
    std::shared_ptr<const Model> model;
  };
  std::vector<Kept> kept_;
};

template <class Model>
KeptModels<Model>& kept_models() {
  // One store for each model type, made on first use and kept until the program ends.
  static KeptModels<Model> kept;
  return kept;
}

// Whether the host still wants the figure: it lives and, while a
// placeholder stands for the figure, shows only that.
bool still_wanted(const Ui& ui, NodeId host, const std::optional<NodeId>& placeholder) {
  if (!ui.live(host)) return false;
  if (!placeholder) return true;
  // If the host has received another child, or a different one in the placeholder's stead, the
  // figure isn't wanted any more and the late model is dropped.
  const std::vector<NodeId> shown = ui.children(host);
  return shown.size() == 1 && shown.front() == *placeholder;
}

}  // namespace

// The caller must be ready for done to run during this call. It gets an empty optional when there
// is no skin, and it isn't called at all when the host no longer wants the figure.
void model_on_worker(Ui& ui, FigureOrder order, ModelDone done) {
  if (!order.skin.png) return done(ui, std::nullopt);
  // Models are kept by skin alone. One with a cape, or one that depends on a prepare step, would
  // later be handed out for the bare skin, so such orders neither use nor fill the store.
  const bool plain = order.reuse && (!order.cape || order.cape->empty()) && !order.prepare;
  if (plain) {
    if (const std::shared_ptr<const skin3d::PlayerModel> kept = kept_models<skin3d::PlayerModel>().find(order.skin)) {
      // Hands out a copy, because the kept model is shared and must stay as it is for the next
      // order.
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
        // Runs on the worker before the build, so it must not touch the UI.
        if (prepare) prepare();
        std::optional<std::vector<skin3d::CapeFrame>> cape;
        // An empty list of frames is treated like no cape.
        if (frames && !frames->empty()) cape = *frames;
        return skin3d::build_player_model(*png, slim, std::move(cape));
      },
      [host = order.host, placeholder = order.placeholder, plain, skin = std::move(order.skin),
       done = std::move(done)](Ui& u, std::optional<skin3d::PlayerModel> model) {
        // Comes before the check of the host, so a model that arrives too late still serves the
        // next order for this skin. It also has to precede the move into done. A failed build
        // isn't kept.
        if (plain && model) kept_models<skin3d::PlayerModel>().keep(skin, *model);
        if (still_wanted(u, host, placeholder)) done(u, std::move(model));
      });
}

// Works like model_on_worker but without cape, prepare step or placeholder: a finished model is
// delivered as long as the host node lives.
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

// An empty optional is passed on when there is no model. As in model_on_worker, done may run
// during this call or not at all.
void viewer_on_worker(Ui& ui, FigureOrder order, double yaw, OnBuilt on_built, ViewerDone done) {
  model_on_worker(ui, std::move(order),
                  [yaw, on_built = std::move(on_built), done = std::move(done)](
                      Ui& u, std::optional<skin3d::PlayerModel> model) mutable {
                    if (!model) return done(u, std::nullopt);
                    // Moves on_built out of the closure, which is why the lambda is mutable and
                    // meant for a single call.
                    done(u, turning_viewer(u, std::move(*model), yaw, std::move(on_built)));
                  });
}

// choose is asked when the figure's scene is built, not when this callback is made, so a choice
// changed in between still counts. If it gives nothing, no wings are made and keep isn't called.
OnBuilt wings_on_figure(std::function<std::optional<FigureWings>()> choose, std::function<void(Ui&, WornWings)> keep) {
  return [choose = std::move(choose), keep = std::move(keep)](Ui& ui, const dori_ui::wings3d::SubSceneHandle& sub,
                                                              dori_ui::scene3d::SceneNodeId root) {
    std::optional<FigureWings> wings = choose();
    if (!wings) return;
    WornWings worn = dori_ui::wings3d::create(ui, app::app()->env(), sub, root);
    {
      // The borrow ends with this block, because set_look below is given the same shared state.
      const auto borrow = worn.second->borrow();
      borrow->mode = wings->motion;
      // Without a look of its own, the choice leaves the one from create in place.
      if (wings->look) borrow->look = *wings->look;
    }
    // The pose the wings are first shown in comes with their motion and look.
    dori_ui::wings3d::set_look(worn.first, worn.second, ui, wings->wing_id);
    // The wings are handed over to the caller here, after they have their look.
    keep(ui, std::move(worn));
  };
}

}  // namespace dori_launcher::screens::stage_figure
