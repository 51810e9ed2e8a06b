#pragma once
// The launcher tour: a dimmed layer over the main window with a rounded
// spotlight hole that glides from the Play button over the navigation
// rail, and a small glass card beside it that explains each stop. Finishing
// or skipping writes the done marker and fades the layer out. It never
// opens the pages it describes: every stop returns to Home first.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/gfx/geometry.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::launcher_tour {

using dori_ui::node::NodeId;

// One stop: the card's title and text, and the node the spotlight shows
// (no target, or no node: the card in the middle, no spotlight).
struct Step {
  std::string title;
  std::string text;
  std::function<std::optional<NodeId>(dori_ui::ui::Ui&)> target;
};

// The spotlight rectangle in the tour layer's coordinates and the pulse
// phase (0 to 1); the dim layer, the ring and the pulse ring are drawn
// from it.
struct Spot {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double phase = 0;
};

// The ten stops over the app's shell: the Play button, then the navigation
// items "library", "locker", "store", "friends", "clips", "customize" and
// "settings", with a welcome before and a farewell after.
std::vector<Step> stops(const app::AppPtr& app);

// Where a card of width 330 and `card_height` goes in a layer of the size
// for the spotlight: centred without one (w not above 0), else right of
// it, left of it, above it or below it, whichever fits first; at least 12
// from every edge.
dori_canvas::gfx::Point place_card(double layer_width, double layer_height, const Spot& spot, double card_height);

// A running tour (UI thread only).
struct Tour : std::enable_shared_from_this<Tour> {
  std::weak_ptr<app::App> app;
  std::vector<Step> steps;
  std::size_t current = 0;  // the stop shown
  std::shared_ptr<Spot> spot = std::make_shared<Spot>();

  NodeId root;  // the layer over the window: dim canvas, pulse ring, ring, card
  NodeId dim;
  NodeId ring;
  NodeId pulse_ring;
  NodeId card;
  NodeId text_block;
  NodeId counter;
  NodeId title;
  NodeId text;
  NodeId skip;
  NodeId back;
  NodeId next;

  std::optional<std::size_t> pulse;  // the running pulse animation
  std::optional<std::size_t> glide;  // the spotlight's move to the stop
  std::optional<std::size_t> move;   // the card's move to the stop
  bool card_shown = false;           // the card has been placed once
  bool ending = false;               // finish ran: the buttons do nothing more

  // Starts the tour at the stop (from 0; past the last: the last) over the
  // app's shell; does nothing while another tour runs in this process.
  static void show(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::size_t step);

  // Goes to stop `current`: back to Home when another page shows, then,
  // two task turns later, present.
  void show_step(dori_ui::ui::Ui& ui);
  // Moves the spotlight and the card to stop `current`; nothing once the
  // layer is gone.
  void present(dori_ui::ui::Ui& ui);
  // Repaints the dim layer and places the ring and the pulse ring on the
  // spot.
  void place_ring(dori_ui::ui::Ui& ui);
};

// The tour that runs now (from its start to the end of its fade), if any.
std::shared_ptr<Tour> running();

// config/launcher-tour-pending and config/launcher-tour-done under the data
// root: Home starts the tour while the first exists and the second does not.
std::filesystem::path pending_path();
std::filesystem::path done_path();

// Writes the time as epoch milliseconds to the done marker on a background
// task (a failure is ignored), fades the layer out over 220 ms, then stops
// the pulse, removes the layer and lets a new tour start.
void finish(const std::shared_ptr<Tour>& tour, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::screens::launcher_tour
