/*
 * Sends party requests in the background and brings their answers back to the view. act() claims
 * the request in on_its_way, and the completion releases that claim before action_done() writes
 * the status and rebuilds. An Outcome that holds text is shown in place of the success line.
 */
#include "dori/launcher/screens/social/party/actions.hpp"

#include <string>
#include <utility>

#include "../friends/parts.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/screens/social/party/column.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pieces.hpp"

namespace dori_launcher::screens::social::party {

using dori_ui::ui::Ui;

void set_status(Ui& ui, const ViewPtr& view, std::string_view text) {
  if (view) ui.set_text(view->status_line, text);
}

namespace {

// The player or party the body is about; empty for one's own party.
std::string request_about(const dori_core::Json& body) {
  // The first non-empty key wins: {"party": "p1", "accept": true} gives "p1".
  for (const char* key : {"target", "uuid", "party"}) {
    if (std::string named = pieces::text(body, key); !named.empty()) return named;
  }
  return {};
}

}  // namespace

void act(Ui& ui, const ViewPtr& view, std::string done, std::string path, dori_core::Json body) {
  // path is copied here because the work closure below moves it away.
  on_its_way::Request request{path, request_about(body)};
  // A repeat while the first is pending ends here. Accepting and declining one invite share path
  // and party, so they block each other too.
  if (!on_its_way::begin(ui, request)) return;
  set_status(ui, view, "...");
  widgets::background(
      ui,
      [social = friends::parts::social_client(), path = std::move(path), body = std::move(body)]() mutable -> Outcome {
        if (!social) return std::string(kNotConnected);
        Outcome outcome = dori_net::social::party::act_and_refresh(*social, path, body);
        social.reset();
        return outcome;
      },
      [view, request = std::move(request), done = std::move(done)](Ui& u, Outcome outcome) {
        on_its_way::end(u, request);
        action_done(u, view, done, outcome);
      });
}

void action_done(Ui& ui, const ViewPtr& view, const std::string& done, const Outcome& outcome) {
  set_status(ui, view, outcome ? *outcome : done);
  rebuild(ui, view);
}

// The text is set by a posted task, which is handed the Ui that this call lacks.
void StatusSink::operator()(const std::string& text) const {
  (void)wake_.post(dori_ui::app::Task{[node = node_, text](Ui& u) { u.set_text(node, text); },
                                      "dori_launcher::screens::social::party::status_sink::{{closure}}"});
}

StatusSink status_sink(Ui& ui, NodeId node) { return StatusSink(ui.waker(), node); }

}  // namespace dori_launcher::screens::social::party
