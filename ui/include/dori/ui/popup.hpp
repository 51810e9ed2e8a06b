#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::popup {

struct PopupOptions {
  std::optional<std::vector<std::string>> scrim_classes;  // present: a scrim is made
  bool close_on_outside_press = false;
  bool close_on_escape = false;
  bool consume_closing_press = false;
  bool keep_inside = false;
};

// One open popup, shown as a layer of its window.
struct Popup {
  PopupOptions options;
  dori::clock::SteadyTime opened;
  std::uint64_t handle = 0;  // never reused
  std::size_t window = 0;
  node::NodeId content;
  double x = 0;  // requested position, window coordinates
  double y = 0;
  std::shared_ptr<const std::function<void(ui::Ui&)>> on_close;
  std::optional<node::NodeId> scrim;
};

}  // namespace dori_ui::popup
