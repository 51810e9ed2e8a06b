#pragma once
// The Locker opened on one kind in the main window's shell, its refreshes
// and motion waited for (start tests).

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "dori/canvas/codec/codec.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {

// Selects the kind, opens the page and lays it out; returns the page.
inline dori_ui::node::NodeId open_locker(BuiltShell& shell, std::uint8_t kind) {
  screens::locker::view::state()->selected_kind = kind;
  shell.app->navigate(shell.ui(), "locker");
  EXPECT_TRUE(shell.settle_motion());
  shell.ui().layout();
  return shell.shown_page();
}

// The item cells under the section in reading order (worn ones too).
inline std::vector<dori_ui::node::NodeId> cells_in_reading_order(dori_ui::ui::Ui& ui, dori_ui::node::NodeId section) {
  std::vector<dori_ui::node::NodeId> out = ui.lookup_all(section, ".locker-cell");
  const std::vector<dori_ui::node::NodeId> worn = ui.lookup_all(section, ".locker-cell-worn");
  out.insert(out.end(), worn.begin(), worn.end());
  // Each cell's place is asked once, not once a comparison.
  std::vector<std::tuple<double, double, dori_ui::node::NodeId>> placed;
  placed.reserve(out.size());
  for (const dori_ui::node::NodeId cell : out) {
    const dori_ui::ui::Bounds b = ui.bounds_in_window(cell);
    placed.emplace_back(b.y, b.x, cell);
  }
  std::sort(placed.begin(), placed.end(), [](const auto& p, const auto& q) {
    return std::tie(std::get<0>(p), std::get<1>(p)) < std::tie(std::get<0>(q), std::get<1>(q));
  });
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::get<2>(placed[i]);
  return out;
}

// A 64 x 64 skin of one colour, as PNG bytes.
inline std::string skin_png() {
  const std::vector<std::uint32_t> pixels(64 * 64, 0xFF336699u);
  const auto bytes = dori_canvas::codec::encode_png(64, 64, pixels);
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace dori_launcher::testing
