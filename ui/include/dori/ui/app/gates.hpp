#pragma once
// The start-up gates that launcher properties select before the loop runs
// (smoke run, window script, tours, auto-launch), and the graphics notice
// shown shortly after start.

#include <charconv>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::app {

// An unsigned decimal with one optional leading "+", all of the text.
template <class T>
std::optional<T> plus_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  T n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// Whether the folder's path, as text with invalid bytes replaced, lies in
// the scripted runs' throw-away home (holds ".cache/dori-rs-gate/app").
bool inside_gate_home(const std::filesystem::path& folder);

// One step of a window script.
struct ScriptStep {
  enum class Kind : std::uint8_t { Action, Wait, Shot };
  Kind kind = Kind::Wait;
  std::string text;     // the action, or the shot's name
  std::uint32_t ms = 0;  // a wait's milliseconds

  friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

// A line of a window or gate script: the name before its first blank and
// the actions after it.
struct ScriptLine {
  std::string_view name;
  std::string_view actions;
};
// The lines with a blank in them, split at "\n" (a "\r" before it dropped);
// blank lines and lines whose very first character is "#" left out.
std::vector<ScriptLine> script_lines(std::string_view text);
// The actions split at every ";", as written (at least one, maybe empty).
std::vector<std::string_view> script_pieces(std::string_view actions);

// "name piece;piece;..." lines; a piece "wait:N" waits, any other is an
// action followed by a wait of 900 ms; each line ends with a wait of
// 2600 ms and its shot. The queue starts with a wait of 500 ms.
std::deque<ScriptStep> parse_window_script(std::string_view text);

// What the launcher properties select. `property` looks a key up.
struct Gates {
  // dori.smoke: the output folder, and whether dori.windowScript makes it
  // a window-script run (its path).
  std::optional<std::filesystem::path> smoke;
  std::optional<std::filesystem::path> window_script;
  // The smoke or script run refused: the data folder is outside the gate's home.
  std::optional<std::string> refusal;
  // dori.perfTour (only with the trace open): its two numbers.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> perf_tour;
  // dori.lagTour (only with the trace open): the file naming the tour.
  std::optional<std::filesystem::path> lag_tour;
  // dori.tourPopover: milliseconds after start.
  std::optional<double> tour_popover_ms;
  // dori.autoLaunch: the profile's name as given.
  std::optional<std::string> auto_launch;
};

using PropertyLookup = std::function<std::optional<std::string>(std::string_view key)>;

Gates decide_gates(const PropertyLookup& property, bool trace_open, const std::filesystem::path& data_dir);

// Plays a pause of 2500 ms whose end hands the process's graphics notice,
// when one is kept, to `show`.
void arm_graphics_notice(ui::Ui& ui, std::function<void(ui::Ui&, const std::string&)> show);

}  // namespace dori_ui::app
