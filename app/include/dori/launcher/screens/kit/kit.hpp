#pragma once
// Helpers that keep the UI thread responsive while a page builds long
// content: rows filled within a frame budget, and failing work off the UI
// thread.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::kit {

// Builds one row; none when the item gets no row.
using RowBuilder = std::function<std::optional<dori_ui::node::NodeId>(dori_ui::ui::Ui&)>;

// How the first rows of a fill come in: 25 ms apart, or as they are.
enum class Entrance { staggered, none };

// What a fill builds in the frame of its call: rows while the frame's budget
// lasts, or only the rows that frame shows (a few now, the others once the
// frame's layout shows where the list stands), within the same budget, or
// every row that frame shows whatever the budget (a list with more below
// it, which rows coming in later would push out of sight).
enum class FirstRows { budget, shown, all_shown };

// Puts a built row where it goes, in place of appending it to the list.
using RowPlacer = std::function<void(dori_ui::ui::Ui&, dori_ui::node::NodeId row)>;

// Each row above the one built before it: a chat built from its newest line
// up, so that a list held at its end shows those first.
RowPlacer above_earlier_rows(dori_ui::node::NodeId list);

// Appends the rows to `list` in order: now while the frame's 10 ms (shared by
// every fill since the last frame) last, or those the frame shows, the rest
// over later frames, 5 ms a frame. A budget counts the restyle, layout and
// paint its rows are expected to cost, as measured on the rows built before. With a staggered entrance the
// first 24 rows enter 25 ms apart from the call. With motion reduced, all
// rows are built now and none is animated. With `place`, each row goes
// where it puts it (the list then stands for the rows: they are built while
// it lives). UI thread.
void fill(dori_ui::ui::Ui& ui, dori_ui::node::NodeId list, std::vector<RowBuilder> rows,
          Entrance entrance = Entrance::staggered, FirstRows first_rows = FirstRows::budget, RowPlacer place = {});

// The rows that fills of the Ui still have to build into lists that live.
std::size_t rows_waiting(const dori_ui::ui::Ui& ui);

// The later frames' step; queued by `fill`, not called directly.
void fill_pump(dori_ui::ui::Ui& ui);

// A value, or a failure text.
template <class T>
using Outcome = std::variant<T, std::string>;

// Runs `work` as a background task; on the UI thread a value goes to
// `success`, a failure text to `failure`. Neither runs when the work throws.
template <class F, class S, class E>
void run(dori_ui::ui::Ui& ui, F work, S success, E failure) {
  widgets::background(ui, std::move(work),
                      [success = std::move(success), failure = std::move(failure)](dori_ui::ui::Ui& u, auto outcome) mutable {
                        if (outcome.index() == 0) {
                          success(u, std::move(std::get<0>(outcome)));
                        } else {
                          failure(u, std::move(std::get<1>(outcome)));
                        }
                      });
}

}  // namespace dori_launcher::screens::kit
