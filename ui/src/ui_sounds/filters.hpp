#pragma once
// The filters on the main window's root that turn presses, actions, hovers
// and moves into sound requests. They never consume an event.

#include <optional>
#include <string_view>

#include "dori/clock.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_ui::ui_sounds {

// The time of the last sound of a filter; sounds closer than the limit
// (whole milliseconds) are dropped, and so is any while the clock reads
// earlier than the stored time.
class Debounce {
 public:
  explicit Debounce(long limit_ms) : limit_ms_(limit_ms) {}
  // Whether a sound may play now; when it may, now is stored.
  bool pass();

 private:
  long limit_ms_;
  std::optional<dori::clock::WallTime> last_;
};

// The records of one installed set of filters.
struct FilterState {
  Debounce press{40};  // shared by the press and action filters
  Debounce hover{71};
};

void on_press(FilterState& state, ui::Ui& ui, event::InputEvent& event);
void on_action(FilterState& state, ui::Ui& ui, event::InputEvent& event);
void on_hover(FilterState& state, ui::Ui& ui, event::InputEvent& event);
void on_move(ui::Ui& ui, event::InputEvent& event);

// The cue of an action on a button, hyperlink or menu button, by its classes.
std::string_view action_cue(const ui::Ui& ui, node::NodeId node);

}  // namespace dori_ui::ui_sounds
