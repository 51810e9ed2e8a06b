#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace dori_ui::ui {

// A tooltip a node can carry; the frame pulse shows it after the show delay
// of hovering and hides it after the hide delay.
struct Tooltip {
  std::shared_ptr<const std::string> text;
  std::uint64_t show_delay_ms = 1000;
  std::uint64_t hide_delay_ms = 200;
  std::optional<std::uint64_t> pending_timer;
  bool shown = false;
  std::shared_ptr<const std::string> style;  // inline style of the tooltip, none by default
  bool wrap_text = false;

  static Tooltip make(std::string text) {
    Tooltip t;
    t.text = std::make_shared<const std::string>(std::move(text));
    return t;
  }
};

}  // namespace dori_ui::ui
