/*
 * Creates player figures and keeps the state attached to their nodes. Callers get the current
 * FigureMaker from maker(), and the nodes made by the default one carry an IdleFigure. wave and
 * play_emote do not animate anything themselves; they record requests in that state.
 */
#include "dori/launcher/screens/figure_maker.hpp"

#include <mutex>
#include <utility>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/image/skin.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::figure {
namespace {

using dori_ui::ui::Ui;

NodeId with_state(Ui& ui, NodeId node, Look look) {
  auto state = std::make_shared<IdleFigure>();
  state->look = std::move(look);
  ui.set_data(node, std::move(state));
  return node;
}

// Until the 3-D viewers come: an empty region for the player's own figure,
// the member's head for a lobby figure. Both carry the figure's state.
class PlainMaker final : public FigureMaker {
 public:
  std::optional<NodeId> idle_viewer(Ui& ui, const Look& look) override {
    // Without skin bytes there is no figure, so the caller must handle an empty result.
    if (!look.skin.png || look.skin.png->empty()) return std::nullopt;
    return with_state(ui, ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Region), "Region", {"player-figure"}), look);
  }
  std::optional<NodeId> dressed_viewer(Ui& ui, const Look& look) override { return idle_viewer(ui, look); }
  std::optional<NodeId> member_viewer(Ui& ui, std::string_view member_id, std::string_view name,
                                      const std::optional<Look>& look) override {
    return with_state(ui, widgets::head(ui, member_id, name, 96), look.value_or(Look{}));
  }
  void dress_member(Ui& ui, NodeId figure, const Look& look) override {
    // Replaces only the stored look; the head node stays as it was built.
    if (auto state = idle_state(ui, figure)) state->look = look;
  }
  void attach_aura(Ui&, NodeId, std::string_view) override {}
};

std::mutex g_mutex;
std::unique_ptr<FigureMaker> g_maker;

}  // namespace

Skin default_skin() {
  static const Skin skin = [] {
    const dori_canvas::image::Image painted = dori_canvas::image::builtin_skin();
    auto png = dori_canvas::codec::encode_png(painted.width(), painted.height(), painted.pixels());
    // If encoding fails the skin holds an empty byte list, never a null pointer, and idle_viewer
    // then declines it. The work is done once and later calls share the same bytes.
    return Skin{std::make_shared<const std::vector<std::uint8_t>>(png ? std::move(*png) : std::vector<std::uint8_t>{}),
                false};
  }();
  return skin;
}

// The lock covers only the lookup. The returned reference is valid until set_maker replaces the
// maker, so do not keep it.
FigureMaker& maker() {
  std::lock_guard lock(g_mutex);
  if (!g_maker) g_maker = std::make_unique<PlainMaker>();
  return *g_maker;
}

// Passing null brings the plain maker back at the next maker() call.
void set_maker(std::unique_ptr<FigureMaker> replacement) {
  std::lock_guard lock(g_mutex);
  g_maker = std::move(replacement);
}

// Null for a node that is gone or carries no such state, which makes wave and play_emote do
// nothing.
std::shared_ptr<IdleFigure> idle_state(const Ui& ui, NodeId figure) {
  if (!ui.node(figure)) return nullptr;
  return ui.data_of<IdleFigure>(figure);
}

void wave(Ui& ui, NodeId figure) {
  if (auto state = idle_state(ui, figure)) {
    state->wave_requested = true;
    ++state->waves;
  }
}

void play_emote(Ui& ui, NodeId figure, std::string_view emote) {
  if (auto state = idle_state(ui, figure)) state->emotes.emplace_back(emote);
}

}  // namespace dori_launcher::screens::figure
