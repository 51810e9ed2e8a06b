#pragma once
// The advent calendar: a seasonal page over the main window with the winter
// night behind a grid of 24 doors. Opened from Home's button or by itself
// once per account when the service connects in December. Its state always
// comes from the service; the page keeps no file. UI thread only, except
// the fetch worker.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::advent {

using dori_ui::node::NodeId;
using SharedAction = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>>;
using OneShot = std::function<void(dori_ui::ui::Ui&)>;

// The style prefix of the calendar's pixel-font texts.
inline constexpr std::string_view kPixelFont = "-fx-font-family: 'Monocraft';";

// One shown calendar page, shared by its closures and the door grid.
struct PageState {
  SharedAction locker_shortcut;
  SharedAction state_changed;
  NodeId host;  // the window's top layer the root is appended to
  NodeId root;
  NodeId card;
  NodeId grid;
  NodeId status;
  app::BorrowCell<dori_core::Json> state;
  app::BorrowCell<std::vector<std::size_t>> animations;  // endless, stopped on close
  app::BorrowCell<std::optional<OneShot>> leave_hook;
  app::BorrowCell<SharedAction> open_action;
  app::BorrowCell<SharedAction> present_action;
  bool opening = false;

  PageState(SharedAction locker, SharedAction changed, NodeId host_, NodeId root_, NodeId card_, NodeId grid_,
            NodeId status_, dori_core::Json state_, std::optional<OneShot> leave)
      : locker_shortcut(std::move(locker)),
        state_changed(std::move(changed)),
        host(host_),
        root(root_),
        card(card_),
        grid(grid_),
        status(status_),
        state(std::move(state_)),
        leave_hook(std::move(leave)) {}
};
using PagePtr = std::shared_ptr<PageState>;

// The automatic check on a connection (attempt 0) and its retries.
void maybe_open_on_connect(dori_ui::ui::Ui& ui, std::uint32_t attempt);
// Fetches the calendar and shows it when the reply allows; a click while a
// fetch is pending or the page is open does nothing.
void show_from_home(dori_ui::ui::Ui& ui, bool user_started);
// Builds and shows the page for the state.
void build(dori_ui::ui::Ui& ui, const dori_core::Json& state, SharedAction locker_shortcut, SharedAction state_changed,
           OneShot leave_hook);
void update_status(dori_ui::ui::Ui& ui, const PageState& page);
// Stops the endless animations, fades the page out and runs the leave hook.
void close(dori_ui::ui::Ui& ui, const PagePtr& page);
// The scripted run's hooks: the current page's open or present action.
void run_open_action(dori_ui::ui::Ui& ui);
void run_present_action(dori_ui::ui::Ui& ui);
bool was_auto_opened(std::string_view account);
void mark_auto_opened(std::string_view account);
// The current page (the last one built), if any.
PagePtr current_page();

// The status line for a calendar state.
std::string status_text(const dori_core::Json& state);
// The header's eyebrow and the footer line for a calendar state.
std::string eyebrow_text(const dori_core::Json& state);
std::string footer_text(const dori_core::Json& state);
// The card's scale for a host of that size: 0.5 to 1.
double fit_scale(double host_width, double host_height);
// A number member of the calendar (JSON numbers only, cut toward zero).
std::optional<std::int64_t> number_of(const dori_core::Json& value, std::string_view key);
bool flag_of(const dori_core::Json& value, std::string_view key);

// The colour with its saturation, brightness and opacity scaled (HSB).
dori_ui::color::Color derive_color(const dori_ui::color::Color& colour, double saturation, double brightness,
                                   double opacity);
// "#RRGGBB" in upper-case digits, each channel rounded to a byte.
std::string hex_rgb(const dori_ui::color::Color& colour);

// ---- Replies ----------------------------------------------------------
// The fetch's completion: shows the page, or clears the guard (and toasts
// the user who asked).
void on_fetched(dori_ui::ui::Ui& ui, bool user_started, const std::optional<dori_core::Json>& state);
// The tour reset's completion: a fresh state into a live page.
void on_reset(dori_ui::ui::Ui& ui, const PagePtr& page, const std::optional<dori_core::Json>& state);
// The open result: a reply object or an error text.
using OpenResult = std::variant<std::string, dori_core::Json>;
using Continuation = std::function<void(dori_ui::ui::Ui&, OpenResult)>;
struct Rendezvous {
  std::shared_ptr<std::optional<Continuation>> waiting = std::make_shared<std::optional<Continuation>>();
  std::shared_ptr<std::optional<OpenResult>> parked = std::make_shared<std::optional<OpenResult>>();
};
// The open request's side: runs the waiting continuation, else parks.
void on_open_result(dori_ui::ui::Ui& ui, const Rendezvous& meet, OpenResult result);
// The swing's side: takes a parked result, else leaves the continuation.
void await_open_result(dori_ui::ui::Ui& ui, const Rendezvous& meet, Continuation next);
// The end of the reveal: the overlay goes, the grid is drawn again.
void end_reveal(dori_ui::ui::Ui& ui, const PagePtr& page, NodeId overlay);
// Whether the calendar-open guard is set.
bool guard_set();

// ---- The opening flow -------------------------------------------------------
// Today's door clicked: the door swings open while the service opens the
// day; whichever ends last shows the present. One request per door.
void open_today(dori_ui::ui::Ui& ui, const PagePtr& page, NodeId cell, NodeId leaf, std::int64_t day);
// "Reset test doors" in an owner preview: the service closes the doors again.
void reset_doors(dori_ui::ui::Ui& ui, const PagePtr& page);
// After an opening: the wallet fetched again and the cape library reread,
// on a thread of their own.
void refresh_wallet(dori_ui::ui::Ui& ui);

// ---- Door grid ----------------------------------------------------------
void render_doors(dori_ui::ui::Ui& ui, const PagePtr& page, bool animate);
// The door order: the days shuffled as Java's Collections.shuffle with
// java.util.Random(24).
void shuffle_days(std::vector<dori_core::Json>& days);
// An ImageView of the letter rows at a whole scale, unsmoothed.
NodeId pixel_art(dori_ui::ui::Ui& ui, const std::vector<std::string_view>& rows, std::int32_t scale);
// The pixels of the rows (0xAARRGGBB by rows) and the size.
struct PixelPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> argb;
};
PixelPicture pixel_picture(const std::vector<std::string_view>& rows, std::int32_t scale);
// The door's base colour by day.
dori_ui::color::Color door_base(std::int64_t day);
// The leaf's look at a swing value (0 shut, 1 open).
void door_swing(dori_ui::ui::Ui& ui, NodeId leaf, double value);
// The hover closures: scale the cell to 1.06 and back over 160 ms.
void hover_in(dori_ui::ui::Ui& ui, NodeId cell);
void hover_out(dori_ui::ui::Ui& ui, NodeId cell);
// A click handler that runs the action.
std::function<void(dori_ui::ui::Ui&)> forward_action(SharedAction action);
// The overshooting ease of the doors' entrance (s = 1.70158).
double back_out(double t);
// The label under an opened door's reward.
std::string reward_label(const dori_core::Json& reward);

// ---- Reward card ----------------------------------------------------------
NodeId reward_card(dori_ui::ui::Ui& ui, const dori_core::Json& reward, double size);
dori_ui::color::Color reward_accent(const dori_core::Json& reward);
// The coin's scale at a card size.
std::int32_t coin_scale(double size);

}  // namespace dori_launcher::screens::advent
