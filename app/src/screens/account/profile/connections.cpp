// The Connections card's rows: Microsoft, Discord and, for staff, the staff
// panel with its sign-out; and the local dates they show.

#include <limits>
#include <memory>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/common/dates.hpp"
#include "dori/launcher/screens/account/profile.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::account::profile {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace social = dori_net::social;

using dori_ui::layout::kUnbounded;
constexpr const char* kSignOutPath = "/v1/staffpanel/launcher-signout";

// A member of an object answer that is true.
bool is_true(const Json& answer, const char* key) {
  // The type is tested before the value is read, so a missing key, null, 1 or the string "true"
  // all count as false.
  const auto it = answer.find(key);
  return it != answer.end() && it->is_boolean() && it->get<bool>();
}

std::string staff_site() { return dori_core::endpoints::current().staff_panel_site; }

// What the staff panel sign-out ended with: the status asked again (none
// when that failed), or the sign-out's own failure.
struct SignedOut {
  bool failed = false;
  std::optional<Json> status;
};

// Runs on a worker, since it makes its requests in sequence and waits for each.
SignedOut sign_out_of_staff_panel(const dori_net::core::ServiceContext& net) {
  const std::optional<std::string> token = net.core ? net.core->token->get() : std::nullopt;
  // Without a token or the social service no request is sent, and the outcome is a failure like a
  // refused one.
  if (!token || !net.social) return {true, std::nullopt};
  if (!social::api::authorize(*net.social, kSignOutPath, Json::object(), token)) return {true, std::nullopt};
  // The sign-out has gone through by now, so a status that can't be read doesn't turn it into a
  // failure.
  return {false, social::staff_panel_status(*net.social)};
}

void confirm_staff_sign_out(Ui& ui, NodeId button, NodeId box) {
  app::confirm(ui, "Staff panel", "Sign out of the staff panel?",
               "Your session ends and your passkeys, password, pattern and authenticator for the panel are removed. "
               "Next time you open " +
                   staff_site() + " you get a new code here and set it up again - on any device.",
               [button, box](Ui& u) {
                 // Blocks a second press while the request runs. A failure enables the button
                 // again for another try.
                 u.set_disable(button, true);
                 widgets::background(
                     u, [net = app::app()->net()] { return sign_out_of_staff_panel(*net); },
                     [button, box](Ui& done, SignedOut outcome) {
                       if (!outcome.failed) {
                         // Builds the box anew from the fresh status, by the same path that first
                         // filled it.
                         fill_staff_panel(done, box, outcome.status);
                         return;
                       }
                       done.set_disable(button, false);
                       done.set_text(button, "Couldn't sign out - try again");
                     });
               });
}

}  // namespace

// Builds a row of two children: the badge, then a column with the name above the status.
// connections_card walks this shape by position to swap the Discord status label, so a change of
// order here must be made there too.
NodeId connection_row(Ui& ui, std::string_view badge, std::string_view colour, std::string_view name,
                      std::string_view status, bool ok) {
  const NodeId mark = ui.label(dori_ui::node::kLabel, "Label", {"label"}, badge);
  ui.set_min_size(mark, 32, 32);
  ui.set_alignment(mark, dori_ui::css::Pos::Center);
  // The colour goes into the style text as it is, so it has to be a valid colour value such as
  // "#5865F2".
  ui.set_style(mark, "-fx-background-color: " + std::string(colour) +
                         "; -fx-background-radius: 8; -fx-text-fill: white; -fx-font-weight: bold; -fx-font-size: 12px;");
  const NodeId state = ui.label(dori_ui::node::kLabel, "Label", {"label"}, status);
  // The flag picks the colour alone, green or muted; the wording is up to the caller.
  ui.set_style(state, ok ? "-fx-text-fill: -dori-green; -fx-font-size: 12px;"
                         : "-fx-text-fill: -dori-text-3; -fx-font-size: 12px;");
  const NodeId row =
      ui.hbox({mark, ui.vbox({ui.label(dori_ui::node::kLabel, "Label", {"label", "t-strong"}, name), state}, 2)}, 10);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

std::string local_date(std::int64_t epoch_millis, std::string_view pattern) {
  return dates::format_local(epoch_millis, pattern);
}

std::string microsoft_status(std::int64_t expires_at, std::int64_t now_millis) {
  // A session counts as valid until 30 seconds before it expires: with an expiry of 100000 ms,
  // 69999 still shows the date and 70000 doesn't. The first test keeps the subtraction from
  // overflowing when the expiry is close to the smallest value.
  if (expires_at > std::numeric_limits<std::int64_t>::min() + 30'000 && now_millis < expires_at - 30'000) {
    return "Session valid until " + local_date(expires_at, "%b %-d, %H:%M");
  }
  return "Refreshes on next launch";
}

// Tells three cases apart: no answer, a linked account, and an answer without a true "linked"
// member, which reads as not linked.
void show_discord_status(Ui& ui, NodeId label, const std::optional<Json>& answer) {
  if (!answer) {
    ui.set_text(label, "Not available");
    return;
  }
  if (answer->is_object() && is_true(*answer, "linked")) {
    const auto name = answer->find("discordName");
    ui.set_text(label, "Linked as " + (name != answer->end() && name->is_string() ? name->get<std::string>() : ""));
    ui.set_style(label, "-fx-text-fill: -dori-green;");
    return;
  }
  ui.set_text(label, "Not linked - link it in the Store");
}

// Fills the box after the first status request and again after a sign-out. Without an object
// answer that names a team it returns early and leaves the box as it was, which on a new page
// means hidden.
void fill_staff_panel(Ui& ui, NodeId box, const std::optional<Json>& answer) {
  if (!answer || !answer->is_object()) return;
  const auto team = answer->find("team");
  // The box may have gone with its page while the worker waited for the answer.
  if (team == answer->end() || team->is_null() || !ui.live(box)) return;
  const bool enrolled = is_true(*answer, "enrolled");
  std::string detail;
  if (enrolled) {
    const auto last = answer->find("lastSignInAt");
    // Zero stands for "never", and a missing, null or non-integer time falls back to it. Such an
    // answer with "signedIn" true reads "Signed in · last sign-in never".
    const std::int64_t at = last != answer->end() && last->is_number_integer() ? last->get<std::int64_t>() : 0;
    detail = std::string(is_true(*answer, "signedIn") ? "Signed in" : "Set up") + " \u00b7 last sign-in " +
             (at == 0 ? std::string("never") : local_date(at, "%b %-d, %H:%M"));
  } else {
    detail = "Not set up - open " + staff_site();
  }
  // Replacing the children drops an earlier row and button together, so filling the box twice
  // doesn't double them.
  ui.replace_children(box, {connection_row(ui, "ST", "#E0262E", "Staff panel", detail, enrolled)});
  // An account that isn't enrolled gets the row without a button, and its text points to the site
  // instead.
  if (enrolled) {
    const NodeId button = ui.button("Sign out of staff panel");
    ui.add_class(button, "glass-button");
    ui.add_class(button, "button-sm");
    ui.set_max_width(button, kUnbounded);
    widgets::on_action(ui, button, [button, box](Ui& u) { confirm_staff_sign_out(u, button, box); });
    ui.insert_child(box, Ui::kEnd, button);
  }
  ui.set_visible(box, true);
}

// Starts two separate requests, so each row fills as soon as its own answer comes and one failure
// doesn't hold back the other.
void connections(Ui& ui, NodeId discord_label, NodeId staff_box) {
  const auto& net = app::app()->net();
  if (!net) {
    // Without this the Discord label would stay at its waiting text. The staff box needs nothing,
    // as it starts hidden.
    show_discord_status(ui, discord_label, std::nullopt);
    return;
  }
  widgets::background(
      ui,
      [store = net->store]() -> std::optional<Json> {
        if (!store) return std::nullopt;
        social::StoreResult<Json> status = social::api::get(*store, "/v1/discord/status");
        // A failed request becomes an empty answer, which the label shows as "Not available".
        if (!status) return std::nullopt;
        return std::move(status).value();
      },
      [discord_label](Ui& u, std::optional<Json> answer) { show_discord_status(u, discord_label, answer); });
  widgets::background(
      ui, [soc = net->social]() -> std::optional<Json> { return soc ? social::staff_panel_status(*soc) : std::nullopt; },
      [staff_box](Ui& u, std::optional<Json> answer) { fill_staff_panel(u, staff_box, answer); });
}

}  // namespace dori_launcher::screens::account::profile
