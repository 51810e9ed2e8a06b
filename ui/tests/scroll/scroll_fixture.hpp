#pragma once
// A ScrollPane of 300 x 1000 px content in a 400 x 400 window, on a fake
// clock, stepped pulse by pulse.

#include <chrono>
#include <optional>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/scroll/arithmetic.hpp"
#include "dori/ui/ui/ui.hpp"
#include "layout/layout_fixture.hpp"

namespace dori_ui::testing {

// Sets the smooth-scroll switch for the scope.
struct SmoothScroll {
  explicit SmoothScroll(bool on) { scroll::override_smooth_scroll(on); }
  ~SmoothScroll() { scroll::override_smooth_scroll(std::nullopt); }
  SmoothScroll(const SmoothScroll&) = delete;
  SmoothScroll& operator=(const SmoothScroll&) = delete;
};

struct ScrolledPane {
  dori::testsupport::FakeClock clock;
  Laid t;
  NodeId content = t.fixed(300, 1000);
  NodeId pane = t.ui.scroll_pane(content);

  ScrolledPane() { t.show(pane, 400, 400); }

  const node::ScrollPaneData& data() const { return *t.ui.node(pane)->kind.get<node::ScrollPaneData>(); }
  // The vertical scroll position in pixels of content (600 px at v max).
  double pixels() const { return data().v_value * (data().content_height - data().viewport_height); }
  // Advances the clock, then runs one frame pulse.
  void frame(double ms) {
    clock.advance(std::chrono::microseconds(static_cast<long long>(ms * 1000)));
    anim::pulse(t.ui, false);
  }
  // Runs 16 ms frames until nothing animates (at most a second's worth).
  void settle() {
    for (int i = 0; i < 60; ++i) {
      frame(16);
      if (!t.ui.pulse_wake_delay()) return;
    }
  }
};

}  // namespace dori_ui::testing
