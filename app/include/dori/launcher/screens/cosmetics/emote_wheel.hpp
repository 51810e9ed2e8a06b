#pragma once
// The emote wheel over Home: hold B, point at one of eight segments, let go
// and the Home player performs the emote while the party hears of it.
// Escape or a click beside the disc closes it without playing.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/core/data/emotes/animation.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_net::social {
class Social;
}

namespace dori_launcher::screens::emote_wheel {

using Pick = std::function<void(dori_ui::ui::Ui&, const std::string&)>;

// Opens the wheel in the host (the window root), or closes it when it is
// open (dropping `pick`); the pick receives the chosen emote's id.
void toggle(dori_ui::ui::Ui& ui, dori_ui::node::NodeId host, Pick pick);
// Closes the wheel when it is open; the selection goes in any case.
void close(dori_ui::ui::Ui& ui);
// Whether the wheel is open.
bool is_open();
// The open wheel's scrim; none while closed.
std::optional<dori_ui::node::NodeId> open_scrim();

// The outline of segment `slot` (0 at the top, then clockwise) in the
// 420-point disc, numbers in plain decimal.
std::string segment_path(int slot);
// The slot pointed at from `dx`, `dy` points off the disc's centre; -1
// within 24 points of it.
int slot_at(double dx, double dy);

// Plays the emote on the Home player and shares it with the party.
void trigger(dori_ui::ui::Ui& ui, std::string_view emote);
// Puts the emote on a player figure (recorded on its idle state), loading its animation first when
// needed; an unknown emote, a gone node or one without a player does nothing.
void play(dori_ui::ui::Ui& ui, dori_ui::node::NodeId figure, std::string_view emote);

// Where a loaded animation goes: the figure, reached through the UI mailbox.
struct Delivery {
  Delivery(dori_ui::app::Wake w, dori_ui::node::NodeId f) : wake(std::move(w)), figure(f) {}
  std::mutex mutex;
  dori_ui::app::Wake wake;
  dori_ui::node::NodeId figure;
};
// The loader's waiter for `play`, on whichever thread finished the load:
// posts the emote to the UI thread, where it becomes the figure's clip.
void deliver_loaded(const std::shared_ptr<Delivery>& target,
                    std::shared_ptr<const dori_core::data::emotes::Emote> emote);

// The emote shared with the party (POST /v1/party/emote with
// {"payload": {"name"}}); the outcome is dropped. Blocks: trigger runs it on
// a thread of its own.
void send_party_emote(std::shared_ptr<dori_net::social::Social> social, const std::string& name);

// The window root's key-released handler: releasing B plays the emote
// pointed at and closes the wheel.
dori_ui::node::InputCallback release_handler(dori_ui::node::NodeId root);

}  // namespace dori_launcher::screens::emote_wheel
