#pragma once
// What the launcher asks of its 3-D player figures: the idle figure on Home
// and in the party lobby, the dressed figure of the account page, the wave,
// the aura effect and emotes. The 3-D viewers stand behind `maker()`: an
// idle figure is the 3-D idle viewer carrying `IdleFigure` as its record,
// and a party member's figure shows the member's 96 px head until the
// member's look comes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::figure {

using dori_ui::node::NodeId;

struct Skin {
  std::shared_ptr<const std::vector<std::uint8_t>> png;  // never null in a look
  bool slim = false;
};

// The built-in default skin (classic arms) as PNG bytes, made once: what a
// player without a skin of their own wears.
Skin default_skin();

// Everything a figure wears. Ids are the cosmetics' own ids.
struct Look {
  Skin skin;
  std::optional<dori_ui::image::Image> cape;  // the cape's frames, decoded
  std::optional<std::string> wings;
  std::optional<std::string> aura;
  double scale = 0;  // 0: the viewer's own
};

// The emotes an idle figure keeps on record: party members ask for them
// without end.
inline constexpr std::size_t kKeptEmotes = 8;

// The state an idle figure's node carries (`Ui::data_of`): what tells it
// from any other node, and the one-shot requests the figure's idle
// animation takes up.
struct IdleFigure {
  // What dresses a figure's 3-D viewer (an aura put around it).
  using Dressing = std::function<void(dori_ui::ui::Ui&, NodeId viewer)>;
  Look look;
  bool wave_requested = false;
  std::uint32_t waves = 0;          // wave requests made, for the record
  std::vector<std::string> emotes;  // the newest kKeptEmotes asked of it, oldest first
  // Asked of a holder before its viewer was built; the viewer takes them
  // as it comes.
  std::vector<Dressing> when_built;
};

class FigureMaker {
 public:
  virtual ~FigureMaker() = default;
  // The idle figure: stands, breathes, waves and plays emotes. None when
  // the skin cannot be read.
  virtual std::optional<NodeId> idle_viewer(dori_ui::ui::Ui& ui, const Look& look) = 0;
  // The account page's showcase figure.
  virtual std::optional<NodeId> dressed_viewer(dori_ui::ui::Ui& ui, const Look& look) = 0;
  // A party member's figure: `look` when the member's skin came, none
  // before it (or without one).
  virtual std::optional<NodeId> member_viewer(dori_ui::ui::Ui& ui, std::string_view member_id, std::string_view name,
                                              const std::optional<Look>& look) = 0;
  // Dresses a member's figure made without a look once its look arrives.
  virtual void dress_member(dori_ui::ui::Ui& ui, NodeId figure, const Look& look) = 0;
  // Keeps the aura's effect running on the figure while it is shown.
  virtual void attach_aura(dori_ui::ui::Ui& ui, NodeId figure, std::string_view aura) = 0;
  // The same on another party member's figure, in the aura's default look.
  virtual void attach_member_aura(dori_ui::ui::Ui& ui, NodeId figure, std::string_view aura) {
    attach_aura(ui, figure, aura);
  }
  // The heavy part of making the skin's idle figure (decoding the skin,
  // building its meshes), to run on a worker before the figure is asked
  // for; made on the UI thread. Nothing to prepare by default.
  virtual std::function<void()> preparation(const Skin&) {
    return [] {};
  }
};

// The 3-D maker's preparation of the skin's idle figure (it reads today's
// party hat, so it is made on the UI thread).
std::function<void()> preparation(const Skin& skin);

// A maker of the 3-D viewers, the one in use unless another was set.
std::unique_ptr<FigureMaker> viewer_maker();
// The maker in use (the 3-D viewers unless another was set).
FigureMaker& maker();
// Puts another maker in place (a test's); none brings the 3-D viewers back.
void set_maker(std::unique_ptr<FigureMaker> maker);

// The figure's state; none for a gone node or one that is no figure.
std::shared_ptr<IdleFigure> idle_state(const dori_ui::ui::Ui& ui, NodeId figure);
// One wave gesture of an idle figure, asked of its viewer's control; a gone
// node or one without the figure's state is ignored.
void wave(dori_ui::ui::Ui& ui, NodeId figure);
// Asks an idle figure for the named emote (the oldest on record past
// kKeptEmotes dropped); ignored like `wave`.
void play_emote(dori_ui::ui::Ui& ui, NodeId figure, std::string_view emote);

}  // namespace dori_launcher::screens::figure
