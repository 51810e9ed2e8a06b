#pragma once
// The first-run onboarding: a modal card over the main window that guides a
// new player through signing in and, when other launchers were found,
// bringing their setup over. UI thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/client_import/source.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_launcher::screens::onboarding {

using dori_ui::node::NodeId;

enum class Step { SignIn, BringYourStuff };

// Shared by the card's actions, the sign-in watchers and the close.
struct State {
  std::vector<dori_core::data::client_import::Source> sources;
  std::vector<Step> steps;
  NodeId overlay_host;
  NodeId step_list;
  NodeId page_host;
  std::size_t current = 0;
  // The Sign in step was left by "Skip for now": it gets no tick.
  bool sign_in_skipped = false;
  // Whether the Sign in page shows its signed-in form; a change of the
  // account while the card is open builds it again.
  bool shown_signed_in = false;
  std::optional<NodeId> overlay;  // the scrim holding the card
  bool import_chosen = false;
  bool closing = false;
};
using StatePtr = std::shared_ptr<State>;
using Action = std::function<void(dori_ui::ui::Ui&)>;

// On the first start: looks for other launchers on a background task, then
// opens the onboarding at its first step (customize::first_run_look_step
// lays the card over the window; customize::close_onboarding takes it away).
void offer(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The step list and the current step's page built again; the page enters
// with a fade and slide when `animate` is set. Each page opens with the
// focus on its main button; Enter presses that, Escape the page's way out
// ("Skip for now", "Start fresh"), and Tab stays on the card.
void show(dori_ui::ui::Ui& ui, const StatePtr& state, bool animate);
// Every 500 ms while the card is open: a sign-in or sign-out from anywhere
// turns the Sign in page.
void watch_account(dori_ui::ui::Ui& ui, const StatePtr& state);

// The pages' actions.
void step_back(dori_ui::ui::Ui& ui, const StatePtr& state);
void step_next(dori_ui::ui::Ui& ui, const StatePtr& state);
void bring_my_stuff(dori_ui::ui::Ui& ui, const StatePtr& state);
void start_fresh(dori_ui::ui::Ui& ui, const StatePtr& state);
// Opens the browser sign-in at once and watches, every 500 ms, for the
// account it signs in.
void open_sign_in(dori_ui::ui::Ui& ui, const StatePtr& state);

// A step's page: overline, title and body text over the content (24 px
// below them), the bottom node at the bottom.
NodeId step_header(dori_ui::ui::Ui& ui, std::string_view overline, std::string_view title, std::string_view body,
                   NodeId content, NodeId bottom);
// Back at the left edge (when given), the action node at the right.
NodeId footer(dori_ui::ui::Ui& ui, std::optional<NodeId> back, NodeId action);
NodeId back_button(dori_ui::ui::Ui& ui, const StatePtr& state);
NodeId ghost_button(dori_ui::ui::Ui& ui, std::string_view text, Action action);
NodeId primary_button(dori_ui::ui::Ui& ui, std::string_view text, Action action);

// The player name of the account signed in now, if any.
std::optional<std::string> signed_in_name();
// The launcher names of the sources, each once, in their order.
std::vector<std::string> distinct_names(const std::vector<dori_core::data::client_import::Source>& sources);
// "A", "A and B", "A, B and C"; empty for none.
std::string names_text(const std::vector<std::string>& names);

}  // namespace dori_launcher::screens::onboarding
