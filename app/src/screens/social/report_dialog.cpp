/*
 * Shows the dialog for reporting a player and sends what was filled in. Pressing the send button
 * reads the inputs into a JSON body on the UI thread, and a worker makes the request with it. The
 * reply comes back to the UI thread and changes the status line and the button of the same, still
 * open dialog. The chip callbacks and the send handler share one Chips object, so the category
 * sent is that of the chip clicked last.
 */
#include "dori/launcher/screens/social/report_dialog.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "friends/parts.hpp"

namespace dori_launcher::screens::social::report_dialog {
namespace {

using dori_ui::ui::Ui;
using dori_ui::node::NodeId;
namespace dialog = dori_ui::dialog;
namespace parts = friends::parts;

struct Reason {
  // Text on the chip; free to change without touching what is sent.
  const char* chip;
  // Value sent as the report's category. It isn't just the chip's text in lower case: Insulting
  // goes out as insult.
  const char* wire;
};
constexpr std::array<Reason, 6> kReasons{{{"Spam", "spam"},
                                          {"Scam", "scam"},
                                          {"Insulting", "insult"},
                                          {"Harassment", "harassment"},
                                          {"Inappropriate", "inappropriate"},
                                          {"Other", "other"}}};

// Used to build the button, to find its node and to recognise the press.
constexpr const char* kSend = "Send report";
constexpr double kContentWidth = 440;

// The chosen reason and the chips that show it.
struct Chips {
  // Must be one of the wire values in kReasons, or no chip would look chosen when the dialog
  // opens.
  std::string selected = "spam";
  std::vector<std::pair<NodeId, std::string>> chips;
};

// Sets the style of every chip and not just the clicked one, so the chip chosen before loses its
// red. It has to be called after each change of selected.
void paint_chips(Ui& ui, const Chips& chips) {
  for (const auto& [chip, wire] : chips.chips) {
    ui.set_style(chip, std::string("-fx-background-radius: 14; -fx-padding: 5 12 5 12; -fx-cursor: hand; "
                                   "-fx-text-fill: white; -fx-background-color: ") +
                           (wire == chips.selected ? "#d93a3a" : "rgba(255,255,255,0.08)") + ";");
  }
}

// The check box keeps its state in LabelData. A node that is gone or of another kind counts as not
// checked.
bool checked(const Ui& ui, NodeId box) {
  const dori_ui::node::Node* n = ui.node(box);
  const auto* data = n ? n->kind.get<dori_ui::node::LabelData>() : nullptr;
  return data && data->selected;
}

}  // namespace

// The category is a wire value from kReasons, while the reason is the player's own text, which may
// be empty.
dori_core::Json report_body(std::string_view target_uuid, std::string_view category, std::string_view reason,
                            std::string_view context, bool include_history) {
  dori_core::Json body = dori_core::Json::object();
  body["target"] = target_uuid;
  body["category"] = category;
  body["reason"] = reason;
  body["context"] = context;
  body["includeHistory"] = include_history;
  return body;
}

// The callbacks outlive this call, so target_uuid and context are copied into strings for them;
// the views may be gone by the time of a press.
void show(Ui& ui, std::string_view target_uuid, std::string_view display_name, std::string_view context) {
  const std::string name = friends::player_name(display_name);
  auto chips = std::make_shared<Chips>();
  const NodeId reasons = ui.flow_pane({}, 6, 6);
  ui.set_max_width(reasons, kContentWidth);  // measured wrapped as it is shown
  for (const Reason& r : kReasons) {
    const NodeId chip = parts::button(ui, r.chip, {});
    chips->chips.emplace_back(chip, r.wire);
    // Each chip's callback has its own copy of the wire value and shares the Chips object with the
    // others.
    parts::on_action(ui, chip, [chips, wire = std::string(r.wire)](Ui& u) {
      chips->selected = wire;
      paint_chips(u, *chips);
    });
    ui.insert_child(reasons, Ui::kEnd, chip);
  }
  // Needed once before showing, so that the chip chosen from the start is marked too.
  paint_chips(ui, *chips);

  const NodeId area = ui.text_field("", true, "text-area", "TextArea");
  ui.set_input_prompt(area, "What happened? (optional)");
  if (dori_ui::node::Node* n = ui.node(area)) {
    if (auto* input = n->kind.get<dori_ui::node::TextInputData>()) input->rows = 3;
  }
  ui.set_wrap_text(area, true);
  const NodeId history = ui.check_box("Attach the recent messages of this chat for staff to read");
  // Attaching the messages is the default; the player has to clear the box to leave them out.
  ui.set_selected(history, true);
  const NodeId hint = parts::wrapped_label(
      ui, {"settings-row-hint"},
      "Chats aren't watched by anyone - chat at your own risk. Reports are read by people, so not every message can "
      "be checked or acted on. You can also block " +
          name + ".");
  ui.set_max_width(hint, 420);
  const NodeId status = parts::wrapped_label(ui, {}, "");
  const NodeId content =
      ui.vbox({parts::label(ui, {}, "What is it?"), reasons, area, history, hint, status}, 10);
  ui.set_padding(content, {4, 0, 0, 0});
  ui.set_pref_width(content, kContentWidth);
  ui.add_class(content, "report-dialog");

  dialog::DialogSpec spec;
  spec.title = "Report " + name;
  spec.header = spec.title;
  spec.custom_content = content;
  spec.buttons = {{kSend, 'O'}, {"Cancel", 'C'}};
  dialog::DialogHandle handle = dialog::build(ui, spec);
  const std::optional<NodeId> send = handle.button(kSend, 'O');
  *handle.on_button = std::make_shared<const dialog::ButtonCallback>(
      [send, status, area, history, chips, target = std::string(target_uuid), context = std::string(context)](
          Ui& u, const dialog::DialogButton& pressed) {
        // Any other press returns true and closes the dialog without sending, and so does a press
        // when the send button's node wasn't found.
        if (pressed.code != 'O' || pressed.label != kSend || !send) return true;
        // Disabled before the request starts, so a double click sends one report.
        u.set_disable(*send, true);
        u.set_text(status, "Sending...");
        // The captures are evaluated here on the UI thread, so the chip, the text and the box are
        // read before the worker starts. The worker then needs no access to the Ui.
        widgets::background(
            u,
            [social = parts::social_client(),
             body = report_body(target, chips->selected, u.text(area), context, checked(u, history))]()
                -> std::optional<std::string> {
              if (!social) return std::string("Not connected to the Dori server");
              // The returned string is an error message; an empty optional means the report went
              // through.
              return social->request("/v1/social/report", body);
            },
            [send = *send, status](Ui& v, std::optional<std::string> error) {
              if (error) {
                v.set_text(status, *error);
                // The inputs are left as they were, so the player can press the button again after
                // an error.
                v.set_disable(send, false);
                return;
              }
              v.set_text(status, "Thanks - the Dori Client team will look at it.");
              // The button stays disabled after success, so this dialog can't send the same report
              // twice.
              v.set_text(send, "Sent");
            });
        // Keeps the dialog open so that the status line can be read.
        return false;
      });
  app::show_over_shell(ui, handle);
}

}  // namespace dori_launcher::screens::social::report_dialog
