#pragma once
// The live log of a running game: a card with a search field, level chips,
// Follow, Copy and Open folder over a virtual list of the newest 20,000
// lines, polled every 700 ms on a background task while the card is in an
// open window. And the running-game panel's live parts: its ticker, its log
// card and its list of active mods.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/launcher/screens/running/log.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}
namespace dori_launcher::shell::game_window {
class GameView;
}

namespace dori_launcher::screens::running_instance {

using dori_ui::node::NodeId;

// Header lines of level WARN, and of ERROR or FATAL, since the last reset.
struct LogCounts {
  std::uint64_t warnings = 0;
  std::uint64_t errors = 0;
};

// The embedder's answer to "which file": the log's path, or none.
using PathSource = std::shared_ptr<const std::function<std::optional<std::filesystem::path>()>>;

class Viewer {
 public:
  struct Nodes {
    NodeId card;
    NodeId list;
    NodeId empty;
    NodeId search;
    NodeId all;
    NodeId warnings;
    NodeId errors;
    NodeId follow;
    NodeId copy;
  };

  Viewer(PathSource source, std::shared_ptr<LogCounts> counts) : source_(std::move(source)), counts_(std::move(counts)) {}

  // Starts one read on a background task unless one is in flight.
  void poll(dori_ui::ui::Ui& ui, const std::shared_ptr<Viewer>& self);
  // A read's result, on the UI thread.
  void apply(dori_ui::ui::Ui& ui, TailRead read);
  // The filter applied again: the list, the empty label and the Follow scroll.
  void refresh(dori_ui::ui::Ui& ui);
  // The list scrolled to the top of its last row.
  void scroll_to_last(dori_ui::ui::Ui& ui);
  // Copies the shown lines and says so in a toast.
  void copy(dori_ui::ui::Ui& ui) const;
  void open_folder() const;

  Nodes nodes;
  const std::deque<std::pair<std::uint64_t, Line>>& buffer() const { return buffer_; }
  const std::shared_ptr<std::deque<Line>>& filtered() const { return filtered_; }
  const std::shared_ptr<LogCounts>& counts() const { return counts_; }
  bool busy() const { return busy_; }

  static constexpr std::size_t kMostLines = 20'000;
  static constexpr double kRowHeight = 20;

 private:
  // What the search field and the chips ask of a line.
  struct Filter {
    std::string query;  // lower-cased; empty keeps every line
    bool warnings_only = false;
    bool errors_only = false;
    bool operator==(const Filter&) const = default;
  };
  Filter current_filter(dori_ui::ui::Ui& ui) const;
  // Appends the line to the shown ones when it passes the filter.
  void keep_if_shown(const Filter& filter, std::uint64_t sequence, const Line& line);
  // Hands the shown lines to the list, keeping the built rows for which
  // `still_shows` holds (given the row): they show their line still.
  void show_filtered(dori_ui::ui::Ui& ui, const std::function<bool(std::size_t)>& still_shows);

  PathSource source_;
  std::shared_ptr<LogCounts> counts_;
  // The shown lines, their buffer sequences and their list keys (the list
  // reads the keys where they are: arriving lines change them in place),
  // and the filter they passed.
  std::shared_ptr<std::deque<Line>> filtered_ = std::make_shared<std::deque<Line>>();
  std::deque<std::uint64_t> sequences_;
  std::shared_ptr<std::vector<std::shared_ptr<const std::string>>> keys_ =
      std::make_shared<std::vector<std::shared_ptr<const std::string>>>();
  Filter filter_;
  std::deque<std::pair<std::uint64_t, Line>> buffer_;
  std::uint64_t next_sequence_ = 0;
  app::BorrowCell<Tail> tail_;
  bool busy_ = false;
};

// Builds the card and its viewer, polls at once and every 700 ms while the
// card is in an open window.
NodeId log_card(dori_ui::ui::Ui& ui, PathSource source, std::shared_ptr<LogCounts> counts);
// The viewer of a card `log_card` built; none for another node.
std::shared_ptr<Viewer> viewer_of(dori_ui::ui::Ui& ui, NodeId card);

// The shown lines as text: "[{time}] [{thread}/{level}]: {message}" for a
// line with a time, else its message; one line each.
std::string copy_text(const std::deque<Line>& lines);

// "{} s" below a minute, "{} min {} s" below an hour, else "{} h {} min";
// a negative time is 0 s.
std::string duration_text(std::int64_t elapsed_ms);
// "1 mod active", else "{} mods active".
std::string mods_heading(std::size_t count);

// The running-game panel's live parts: the ticker ("for {}", "Closed", the
// counts), the game's log card and the page of its active mods.
std::shared_ptr<shell::game_window::GameView> game_view();

}  // namespace dori_launcher::screens::running_instance
