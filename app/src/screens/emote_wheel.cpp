#include "dori/launcher/screens/emote_wheel.hpp"

#include <atomic>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/figure_maker.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"

namespace dori_launcher::screens::emote_wheel {
namespace {

// The wheel's picture and the player's emotes come with the 3-D player
// model; until then the wheel keeps only its open state.
std::atomic<bool> g_open{false};

}  // namespace

void play(dori_ui::ui::Ui& ui, dori_ui::node::NodeId figure, std::string_view emote) {
  figure::play_emote(ui, figure, emote);
}

void toggle(dori_ui::ui::Ui&, dori_ui::node::NodeId, Pick) { g_open.store(!g_open.load()); }

bool is_open() { return g_open.load(); }

void send_party_emote(std::shared_ptr<dori_net::social::Social> social, const std::string& name) {
  if (!social) return;
  (void)social->request("/v1/party/emote", dori_core::Json{{"payload", {{"name", name}}}});
  social.reset();
}

void trigger(dori_ui::ui::Ui&, std::string_view) {}

dori_ui::node::InputCallback release_handler(dori_ui::node::NodeId) {
  return [](dori_ui::ui::Ui&, dori_ui::event::InputEvent& event) {
    if (event.key == dori_ui::event::key::kB) g_open.store(false);
  };
}

}  // namespace dori_launcher::screens::emote_wheel
