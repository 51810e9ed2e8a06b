#pragma once
// One keyboard shortcut of a window: run when an unconsumed key press
// matches its key and modifiers.

#include <cstdint>
#include <functional>
#include <memory>

#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"

namespace dori_ui::ui {

class Ui;

struct Shortcut {
  std::uint64_t window = 0;
  // Control takes no part in the match.
  event::Modifiers modifiers;
  event::Key key = event::key::kNone;
  std::shared_ptr<const std::function<void(Ui&)>> action;
};

}  // namespace dori_ui::ui
