#include "dori/ui/app/gates.hpp"

#include <charconv>
#include <limits>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/graphics.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::app {

namespace {

std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

ScriptStep wait_step(std::uint32_t ms) { return {ScriptStep::Kind::Wait, {}, ms}; }

}  // namespace

std::deque<ScriptStep> parse_window_script(std::string_view text) {
  std::deque<ScriptStep> steps{wait_step(500)};
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    std::string_view pieces = line.substr(space + 1);
    for (;;) {
      const std::size_t cut = pieces.find(';');
      const std::string_view piece = pieces.substr(0, cut);
      if (piece.starts_with("wait:")) {
        steps.push_back(wait_step(plus_decimal<std::uint32_t>(piece.substr(5)).value_or(0)));
      } else {
        steps.push_back({ScriptStep::Kind::Action, std::string(piece), 0});
        steps.push_back(wait_step(900));
      }
      if (cut == std::string_view::npos) break;
      pieces.remove_prefix(cut + 1);
    }
    steps.push_back(wait_step(2600));
    steps.push_back({ScriptStep::Kind::Shot, std::string(line.substr(0, space)), 0});
  }
  return steps;
}

Gates decide_gates(const PropertyLookup& property, bool trace_open, const std::filesystem::path& data_dir) {
  Gates g;
  if (std::optional<std::string> smoke = property("dori.smoke")) {
    std::optional<std::string> script = property("dori.windowScript");
    // Lossy text of the path: invalid bytes are replaced, never matched.
    if (data_dir.string().find(".cache/dori-rs-gate/app") == std::string::npos) {
      g.refusal = script ? "the window script only runs with HOME inside ~/.cache/dori-rs-gate/app"
                         : "the smoke run only runs with HOME inside ~/.cache/dori-rs-gate/app";
    } else {
      g.smoke = std::move(*smoke);
      if (script) g.window_script = std::move(*script);
    }
  }
  if (trace_open) {
    if (std::optional<std::string> tour = property("dori.perfTour")) {
      std::string_view rest(*tour);
      const std::size_t comma = rest.find(',');
      const std::string_view first = trimmed(rest.substr(0, comma));
      const std::string_view second =
          comma == std::string_view::npos ? std::string_view() : trimmed(rest.substr(comma + 1));
      g.perf_tour = {plus_decimal<std::uint64_t>(first).value_or(60), plus_decimal<std::uint64_t>(second).value_or(30)};
    }
    if (std::optional<std::string> lag = property("dori.lagTour")) g.lag_tour = std::move(*lag);
  }
  if (std::optional<std::string> popover = property("dori.tourPopover")) {
    const std::string_view t = trimmed(*popover);
    double seconds = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size()) g.tour_popover_ms = seconds * 1000.0;
  }
  if (std::optional<std::string> name = property("dori.autoLaunch"); name && !trimmed(*name).empty()) {
    g.auto_launch = std::move(*name);
  }
  return g;
}

void arm_graphics_notice(ui::Ui& ui, std::function<void(ui::Ui&, const std::string&)> show) {
  const std::size_t pause = ui.add_animation(anim::AnimationKind::Pause, {}, {}, 2500.0);
  ui.animation(pause)->set_on_finished(anim::make_action([show = std::move(show)](ui::Ui& u) {
    if (const std::optional<std::string> notice = graphics_notice()) show(u, *notice);
  }));
  ui.play(pause);
}

}  // namespace dori_ui::app
