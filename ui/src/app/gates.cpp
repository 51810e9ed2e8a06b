#include "dori/ui/app/gates.hpp"

#include <charconv>
#include <limits>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/app/graphics.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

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

bool inside_gate_home(const std::filesystem::path& folder) {
  // Lossy text of the path: invalid bytes are replaced, never matched.
  return dori::utf8::lossy(folder.native()).find(".cache/dori-rs-gate/app") != std::string::npos;
}

std::vector<ScriptLine> script_lines(std::string_view text) {
  std::vector<ScriptLine> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Only a "#" in the very first column makes a comment; a line that
    // opens with a blank has an empty name.
    if (dori::unicode_space::is_blank(line) || line.starts_with('#')) continue;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    lines.push_back({line.substr(0, space), line.substr(space + 1)});
  }
  return lines;
}

std::vector<std::string_view> script_pieces(std::string_view actions) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t cut = actions.find(';', start);
    pieces.push_back(actions.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) return pieces;
    start = cut + 1;
  }
}

std::deque<ScriptStep> parse_window_script(std::string_view text) {
  std::deque<ScriptStep> steps{wait_step(500)};
  for (const ScriptLine& line : script_lines(text)) {
    // Nothing after the name: the shot alone.
    if (!line.actions.empty()) {
      for (const std::string_view piece : script_pieces(line.actions)) {
        if (piece.starts_with("wait:")) {
          steps.push_back(wait_step(plus_decimal<std::uint32_t>(piece.substr(5)).value_or(0)));
        } else {
          steps.push_back({ScriptStep::Kind::Action, std::string(piece), 0});
          steps.push_back(wait_step(900));
        }
      }
    }
    steps.push_back(wait_step(2600));
    steps.push_back({ScriptStep::Kind::Shot, std::string(line.name), 0});
  }
  return steps;
}

Gates decide_gates(const PropertyLookup& property, bool trace_open, const std::filesystem::path& data_dir) {
  Gates g;
  if (std::optional<std::string> smoke = property("dori.smoke")) {
    std::optional<std::string> script = property("dori.windowScript");
    if (!inside_gate_home(data_dir)) {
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
