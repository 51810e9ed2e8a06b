#pragma once
// Party actions: "..." in the section's status line, one request on a
// background thread (followed by a refresh of the party state), then the
// outcome in the status line and the column rebuilt. Nothing changes before
// the answer is in. Also the status sink, through which background work
// writes its progress into a node.

#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/social/party/view.hpp"
#include "dori/ui/app/mailbox.hpp"

namespace dori_launcher::screens::social::party {

// None on success, else the sentence to show.
using Outcome = std::optional<std::string>;

// POSTs the body to the path through the App's social client and refreshes
// the party; the completion shows `done` or the error and rebuilds. A call
// while the same path for the same player or party (the body's "target",
// "uuid" or "party") is on its way does nothing.
void act(dori_ui::ui::Ui& ui, const ViewPtr& view, std::string done, std::string path, dori_core::Json body);

// The completion every party action shares: the outcome in the status line,
// then a rebuild of the column.
void action_done(dori_ui::ui::Ui& ui, const ViewPtr& view, const std::string& done, const Outcome& outcome);

void set_status(dori_ui::ui::Ui& ui, const ViewPtr& view, std::string_view text);

// Writes texts into one node from any thread: each becomes a UI task, run
// in the order sent; a node gone by then is left alone.
class StatusSink {
 public:
  StatusSink(dori_ui::app::Wake wake, NodeId node) : wake_(std::move(wake)), node_(node) {}
  void operator()(const std::string& text) const;

 private:
  dori_ui::app::Wake wake_;
  NodeId node_;
};

StatusSink status_sink(dori_ui::ui::Ui& ui, NodeId node);

inline constexpr const char* kNotConnected = "Not connected to the Dori server";

}  // namespace dori_launcher::screens::social::party
