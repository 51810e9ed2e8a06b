#include "dori/launcher/screens/cosmetics/figure_maker.hpp"

#include <mutex>
#include <utility>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/canvas/image/skin.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/cosmetics/stage_figure.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/skin3d/idle_viewer.hpp"
#include "dori/ui/skin3d/viewer.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/wings3d/wings.hpp"

namespace dori_launcher::screens::figure {
namespace {

using dori_ui::ui::Ui;

NodeId with_state(Ui& ui, NodeId node, Look look) {
  auto state = std::make_shared<IdleFigure>();
  state->look = std::move(look);
  ui.set_data(node, std::move(state));
  return node;
}

// The look's cape as the viewer's frames: straight RGBA, each frame's delay.
std::optional<std::vector<dori_ui::skin3d::CapeFrame>> cape_frames(const Look& look) {
  if (!look.cape || look.cape->frames().empty()) return std::nullopt;
  std::vector<dori_ui::skin3d::CapeFrame> frames;
  for (const dori_ui::image::Frame& frame : look.cape->frames()) {
    const int w = frame.image.width(), h = frame.image.height();
    if (w < 1 || h < 1 || !frame.image.pixels()) continue;
    std::vector<std::uint32_t> argb(frame.image.pixels(), frame.image.pixels() + static_cast<std::size_t>(w) * h);
    dori_canvas::gfx::unpremultiply(argb.data(), argb.size());
    dori_core::data::gif_frames::RgbaImage rgba{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), {}};
    rgba.pixels.reserve(argb.size() * 4);
    for (const std::uint32_t p : argb) {
      rgba.pixels.insert(rgba.pixels.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                             static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
    }
    frames.push_back({std::move(rgba), frame.duration_ms});
  }
  if (frames.empty()) return std::nullopt;
  return frames;
}

namespace idle = dori_ui::skin3d::idle;
using Model = std::shared_ptr<const idle::IdleModel>;

bool has_skin(const Look& look) { return look.skin.png && !look.skin.png->empty(); }

// What is kept of the skin's model with today's party hat (see
// `kept_idle_model`).
std::optional<Model> kept_model(const Skin& skin) {
  return idle::kept_idle_model(*skin.png, skin.slim, idle::party_hat_day());
}

// Builds (or finds) the skin's model on a worker and gives it to `done` on
// the UI thread; null when the skin cannot be read.
template <class G>
void model_on_worker(Ui& ui, const Skin& skin, G done) {
  widgets::background(
      ui, [png = skin.png, slim = skin.slim, hat = idle::party_hat_day()] { return idle::idle_model(*png, slim, hat); },
      std::move(done));
}

// The 3-D idle figure of the model, wearing the look's cape and (with the
// launcher's data at hand) its wings; it carries the figure's state.
NodeId idle_figure(Ui& ui, const Look& look, const idle::IdleModel& model) {
  idle::BuiltHook hook;
  if (look.wings) {
    hook = [env = dori_launcher::app::app()->env(), wing = *look.wings](Ui& u, const std::shared_ptr<dori_ui::scene3d::view::SubScene>& sub,
                                                   dori_ui::scene3d::SceneNodeId torso) {
      dori_ui::wings3d::attach_default(u, env, sub, torso, wing);
    };
  }
  const NodeId viewer = idle::create_idle_viewer(ui, model, look.skin.slim, cape_frames(look), std::move(hook));
  ui.add_class(viewer, "player-figure");
  return with_state(ui, viewer, look);
}

// The viewer's control: the figure's own, or its holder's figure's.
std::shared_ptr<idle::IdleControl> control_in(const Ui& ui, NodeId figure) {
  if (auto own = idle::control_of(ui, figure)) return own;
  const std::vector<NodeId> shown = ui.children(figure);
  return shown.size() == 1 ? idle::control_of(ui, shown.front()) : nullptr;
}

// The figure's 3-D viewer: the node itself, or the one its holder shows.
std::optional<NodeId> viewer_in(const Ui& ui, NodeId figure) {
  if (dori_ui::scene3d::view::viewer_handle_of(ui, figure)) return figure;
  const std::vector<NodeId> shown = ui.children(figure);
  if (shown.size() == 1 && dori_ui::scene3d::view::viewer_handle_of(ui, shown.front())) return shown.front();
  return std::nullopt;
}

// Dresses the figure's viewer; a holder whose viewer a worker still builds
// keeps the dressing until the viewer stands in it.
void dress_viewer(Ui& ui, NodeId figure, IdleFigure::Dressing dressing) {
  if (const std::optional<NodeId> viewer = viewer_in(ui, figure)) {
    dressing(ui, *viewer);
  } else if (const std::shared_ptr<IdleFigure> state = idle_state(ui, figure)) {
    state->when_built.push_back(std::move(dressing));
  }
}

// The viewer now in the holder takes what was asked of the holder meanwhile.
void dress_built(Ui& ui, IdleFigure& state, NodeId viewer) {
  for (const IdleFigure::Dressing& dressing : std::exchange(state.when_built, {})) dressing(ui, viewer);
}

// Puts the model's figure in the holder, which keeps the figure's record:
// a wave or an aura asked of the holder meanwhile reaches the figure.
void fill_holder(Ui& ui, NodeId holder, const idle::IdleModel& model) {
  const std::shared_ptr<IdleFigure> state = idle_state(ui, holder);
  if (!state) return;
  const NodeId figure = idle_figure(ui, state->look, model);
  ui.replace_children(holder, {figure});
  if (state->wave_requested) idle::control_of(ui, figure)->wave = true;
  dress_built(ui, *state, figure);
}

// The 3-D viewers: the idle figure on Home and in the lobby, the turning
// figure of the account page. A lobby member without a look shows their
// 96 px head in a box the idle figure takes over once the look comes. A
// figure whose model is not built yet is a holder with the figure's record
// that shows nothing (a member's box: the head) until a worker built it:
// the UI thread builds no model.
class ViewerMaker final : public FigureMaker {
 public:
  std::optional<NodeId> idle_viewer(Ui& ui, const Look& look) override {
    if (!has_skin(look)) return std::nullopt;
    if (const std::optional<Model> kept = kept_model(look.skin)) {
      if (!*kept) return std::nullopt;  // a skin that cannot be read
      return idle_figure(ui, look, **kept);
    }
    const NodeId holder = with_state(
        ui, ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {"player-figure"}),
        look);
    model_on_worker(ui, look.skin, [holder](Ui& u, const Model& model) {
      if (model && u.live(holder)) fill_holder(u, holder, *model);
    });
    return holder;
  }
  // A holder at once; the turning viewer, wearing the look's cloak and
  // aura, once a worker built the model (an unreadable skin leaves the
  // holder empty).
  std::optional<NodeId> dressed_viewer(Ui& ui, const Look& look) override {
    if (!has_skin(look)) return std::nullopt;
    const NodeId holder =
        ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::StackPane), "StackPane", {"player-figure"});
    stage_figure::FigureOrder order;
    order.skin = look.skin;
    order.host = holder;
    if (auto frames = cape_frames(look)) {
      order.cape = std::make_shared<const std::vector<dori_ui::skin3d::CapeFrame>>(std::move(*frames));
    }
    stage_figure::model_on_worker(
        ui, std::move(order),
        [holder, aura = look.aura](Ui& u, std::optional<dori_ui::skin3d::PlayerModel> model) {
          if (!model) return;
          const NodeId viewer = dori_ui::skin3d::create_viewer_with(u, std::move(*model), {});
          u.add_class(viewer, "player-figure");
          u.replace_children(holder, {viewer});
          if (aura) cosmetic_ui::dress(u, dori_launcher::app::app()->env(), viewer, *aura);
        });
    return holder;
  }
  std::optional<NodeId> member_viewer(Ui& ui, std::string_view member_id, std::string_view name,
                                      const std::optional<Look>& look) override {
    const NodeId box = with_state(ui, ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Region), "Region",
                                                {"member-figure"}),
                                  look.value_or(Look{}));
    ui.set_children(box, {widgets::head(ui, member_id, name, 96)});
    if (look) dress_member(ui, box, *look);
    return box;
  }
  void dress_member(Ui& ui, NodeId figure, const Look& look) override {
    const std::shared_ptr<IdleFigure> state = idle_state(ui, figure);
    if (!state) return;
    state->look = look;
    if (!has_skin(look)) return;
    if (const std::optional<Model> kept = kept_model(look.skin)) {
      if (*kept) dress_with(ui, figure, look, **kept);  // a skin that cannot be read keeps the head
      return;
    }
    model_on_worker(ui, look.skin, [figure, skin = look.skin.png](Ui& u, const Model& model) {
      // The look as it is now; one of another skin meanwhile is dressed by
      // its own model.
      const std::shared_ptr<IdleFigure> now = idle_state(u, figure);
      if (model && now && now->look.skin.png == skin) dress_with(u, figure, now->look, *model);
    });
  }
  void attach_aura(Ui& ui, NodeId figure, std::string_view aura) override {
    dress_viewer(ui, figure, aura_dressing(aura, cosmetic_ui::AuraLookSource::Saved));
  }
  void attach_member_aura(Ui& ui, NodeId figure, std::string_view aura) override {
    dress_viewer(ui, figure, aura_dressing(aura, cosmetic_ui::AuraLookSource::Defaults));
  }
  std::function<void()> preparation(const Skin& skin) override { return figure::preparation(skin); }

 private:
  static IdleFigure::Dressing aura_dressing(std::string_view aura, cosmetic_ui::AuraLookSource source) {
    return [env = dori_launcher::app::app()->env(), aura = std::string(aura), source](Ui& u, NodeId viewer) {
      cosmetic_ui::dress(u, env, viewer, aura, source);
    };
  }
  static void dress_with(Ui& ui, NodeId box, const Look& look, const idle::IdleModel& model) {
    const NodeId viewer = idle_figure(ui, look, model);
    ui.replace_children(box, {viewer});
    wave(ui, viewer);
    if (const std::shared_ptr<IdleFigure> state = idle_state(ui, box)) dress_built(ui, *state, viewer);
  }
};

std::mutex g_mutex;
std::unique_ptr<FigureMaker> g_maker;

}  // namespace

Skin default_skin() {
  static const Skin skin = [] {
    const dori_canvas::image::Image painted = dori_canvas::image::builtin_skin();
    auto png = dori_canvas::codec::encode_png(painted.width(), painted.height(), painted.pixels());
    return Skin{std::make_shared<const std::vector<std::uint8_t>>(png ? std::move(*png) : std::vector<std::uint8_t>{}),
                false};
  }();
  return skin;
}

std::function<void()> preparation(const Skin& skin) {
  return [png = skin.png, slim = skin.slim, hat = dori_ui::skin3d::idle::party_hat_day()] {
    if (png) (void)dori_ui::skin3d::idle::prepare_idle_model(*png, slim, hat);
  };
}

std::unique_ptr<FigureMaker> viewer_maker() { return std::make_unique<ViewerMaker>(); }

FigureMaker& maker() {
  std::lock_guard lock(g_mutex);
  if (!g_maker) g_maker = viewer_maker();
  return *g_maker;
}

void set_maker(std::unique_ptr<FigureMaker> replacement) {
  std::lock_guard lock(g_mutex);
  g_maker = std::move(replacement);
}

std::shared_ptr<IdleFigure> idle_state(const Ui& ui, NodeId figure) {
  if (!ui.node(figure)) return nullptr;
  return ui.data_of<IdleFigure>(figure);
}

void wave(Ui& ui, NodeId figure) {
  if (auto state = idle_state(ui, figure)) {
    state->wave_requested = true;
    ++state->waves;
  }
  if (const auto control = control_in(ui, figure)) control->wave = true;
}

void play_emote(Ui& ui, NodeId figure, std::string_view emote) {
  const auto state = idle_state(ui, figure);
  if (!state) return;
  std::vector<std::string>& kept = state->emotes;
  kept.emplace_back(emote);
  if (kept.size() > kKeptEmotes) kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(kKeptEmotes));
}

}  // namespace dori_launcher::screens::figure
