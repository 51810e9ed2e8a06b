#pragma once
// The measuring tours: the perf tour visits the pages and samples memory,
// the lag tour plays a script of navigations, clicks, pointer moves and
// scrolls. Both run on threads of their own once Home is built, post their
// work to the UI thread and end the launcher when done. Only while the
// performance file is open.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::perf {

// Starts the "perf-tour" thread: Home idle, then the pages, then Settings
// idle, given in seconds.
void start(dori_ui::ui::Ui& ui, std::pair<std::uint64_t, std::uint64_t> idle_seconds);
// Starts the "lag-tour" thread with the script file's steps; nothing when
// the file is not UTF-8 text.
void start_lag_tour(dori_ui::ui::Ui& ui, const std::filesystem::path& script);

// The mark "mem {label} {categories} |  | {toolkit caches} | threads={n}".
void sample_memory(std::string_view label);
// The mark "lag_cpu {name=ticks ...}".
void sample_cpu();

// ---- The parts, for tests ------------------------------------------------

// The pages the perf tour visits, in order; `listed` is dori.perfPages.
std::vector<std::string_view> tour_pages(const std::optional<std::string>& listed);

struct LagStep {
  std::string name;
  std::vector<std::string> actions;
  std::uint64_t dwell_ms = 1500;
  friend bool operator==(const LagStep&, const LagStep&) = default;
};
std::vector<LagStep> parse_lag_script(std::string_view text);

struct Scroll {
  double dy = -40;
  std::uint32_t count = 30;
  std::uint64_t gap_ms = 16;
  friend bool operator==(const Scroll&, const Scroll&) = default;
};
// The part after "scroll:".
Scroll parse_scroll(std::string_view rest);

// A "click:" or "move:" action: the kind, the value and the index.
struct PointerAction {
  bool click = false;
  std::string kind;
  std::string value;
  std::size_t index = 0;
  friend bool operator==(const PointerAction&, const PointerAction&) = default;
};
std::optional<PointerAction> parse_pointer_action(std::string_view action);
// The centre of the action's node in a window description: overlay nodes
// first, then the window's own, visible ones only (their listed ancestors
// too); none when there are not enough.
std::optional<std::pair<double, double>> find_target(const nlohmann::ordered_json& description,
                                                     const PointerAction& action);

// "{category}={MiB}" of the mapping list, largest first.
std::string memory_categories(std::string_view smaps);
// The CPU ticks of the threads' "stat" texts, by name in order of first
// appearance: "{name}={ticks}" joined by spaces.
std::string cpu_ticks(const std::vector<std::string>& stats);
// Where "shot:{name}" goes: beside the performance file; none for a name
// that is not one plain path component.
std::optional<std::filesystem::path> shot_path(const std::filesystem::path& perf_file, std::string_view name);

}  // namespace dori_launcher::perf
