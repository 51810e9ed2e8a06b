#pragma once
// The pictures of a long scrolled list or grid: each card's picture comes
// once the card is near the view (within a view's height of it) and goes
// once the card is far from it (more than three views' heights away), so an
// open page holds the pictures of what it shows and of what a scroll soon
// shows, not one for each of its hundreds of cards. The cards are checked
// at the next frame after a scroll, a resize of the pane, or a change of
// its content's height (cards placed). Rows slow to build can come the same
// way and stay.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// Runs `again` whenever what the ScrollPane `pane` shows of `content`, the
// node it scrolls, may have changed: a scroll, a resize of the pane, a
// change of the content's height, the pane put in or taken out of a
// window. The handlers hold `again` for as long as the nodes live.
void on_view_change(dori_ui::ui::Ui& ui, dori_ui::node::NodeId pane, dori_ui::node::NodeId content,
                    std::function<void(dori_ui::ui::Ui&)> again);
// The pane's viewport in the window (its own, else the pane's box).
dori_ui::ui::Bounds viewport_in_window(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId pane);

class NearView : public std::enable_shared_from_this<NearView> {
 public:
  using Step = std::function<void(dori_ui::ui::Ui&)>;
  // How near a card comes before its picture does, and how far it goes
  // before its picture goes, in the view's heights beyond its edges.
  static constexpr double kNear = 1;
  static constexpr double kFar = 3;

  static std::shared_ptr<NearView> make();
  // Watches `pane`, a ScrollPane, and `content`, the node it scrolls, for
  // as long as they live (their handlers hold this). Without a call, the
  // first check watches the ScrollPane above the first card placed, and
  // cards in none have their window as the view.
  void watch(dori_ui::ui::Ui& ui, dori_ui::node::NodeId pane, dori_ui::node::NodeId content);
  // `come` runs once `node` (a card in the pane's content) is near the
  // view, `go` once it is far again; `come` again when it comes back.
  // Without `go`, the card is forgotten once it came (a row built as it
  // nears the view, kept since). A removed node is forgotten.
  void add(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, Step come, Step go = {});
  // The cards whose pictures are in now.
  std::size_t near_count() const;

 private:
  struct Card {
    dori_ui::node::NodeId node;
    Step come;
    Step go;
    bool near = false;
  };
  void check_soon(dori_ui::ui::Ui& ui);
  void check(dori_ui::ui::Ui& ui);
  void watch_pane_above(dori_ui::ui::Ui& ui);
  // The window of the first card in one, as the view of cards in no pane.
  std::optional<dori_ui::ui::Bounds> window_of_cards(const dori_ui::ui::Ui& ui) const;

  std::vector<Card> cards_;
  std::optional<dori_ui::node::NodeId> pane_;
  bool posted_ = false;
};

}  // namespace dori_launcher::widgets
