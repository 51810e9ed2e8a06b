// The open player reports: the list loaded from the service, one card per
// report, and the resolve requests of the card's buttons.

#include "dori/launcher/screens/owner/reports.hpp"

#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/reduced_motion.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/api.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_motion/entrance.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::owner::reports {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
using widgets::json_string_or;

// Indexed by tm_mon, which counts from 0, so the order must stay as it is.
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Together with the step below this limits the animation: the twelfth card starts after 11 * 25 =
// 275 ms, and any further cards are simply there.
constexpr std::size_t kEntrances = 12;
constexpr double kEntranceStepMs = 25;

// A list reply, or the failure text.
using Listing = std::variant<Json, std::string>;

NodeId hint(Ui& ui, std::string_view text) { return widgets::text_label(ui, "settings-row-hint", text, true); }

NodeId styled(Ui& ui, std::string_view text, std::string_view style, bool wrap) {
  const NodeId l = widgets::classed_label(ui, {"label"}, text, wrap);
  ui.set_style(l, style);
  return l;
}

NodeId messages_box(Ui& ui, const Json& report) {
  const Json& messages = view::array_of(report, "messages");
  if (messages.empty()) return hint(ui, "No messages attached.");
  const std::string target = json_string_or(report, "targetName", "");
  const NodeId box = ui.vbox({}, 2);
  ui.set_padding(box, {8, 8, 8, 8});
  ui.set_style(box, "-fx-background-color: rgba(0,0,0,0.25); -fx-background-radius: 8;");
  for (const Json& m : messages) {
    const std::string from = json_string_or(m, "fromName", "");
    // Picks out the reported player's own lines in red. The match is by name, comparing the
    // message's sender with the report's target.
    const std::string colour = from == target ? "#ffb4b4" : "#c8c8d0";
    ui.insert_child(box, Ui::kEnd,
                    styled(ui, from + ": " + json_string_or(m, "text", ""),
                           "-fx-text-fill: " + colour + "; -fx-font-size: 12px;", true));
  }
  return box;
}

// The card shown for each resolve on its way, with the list it is in.
struct Resolving {
  NodeId container;
  CardButtons card;
};
// There is one instance per thread, so registering a card and collecting it in the reply callback
// have to happen on the same thread to meet.
thread_local social::on_its_way::Receivers<Resolving> t_resolving;

// The key for a resolve is the path plus the report id, without the chosen outcome. Dismiss and
// both bans on one report therefore share a key, and only one of them can be on its way at a time.
social::on_its_way::Request resolve_of(const std::string& id) { return {"/v1/staff/reports/resolve", id}; }

void set_busy(Ui& ui, const CardButtons& card, bool busy) {
  for (const NodeId button : card.buttons) {
    // The list may have been reloaded meanwhile, in which case the buttons of the old card no
    // longer exist.
    if (ui.live(button)) ui.set_disable(button, busy);
  }
}

// While the report's resolve is on its way: the card held, and the answer
// shown on it.
void hold_while_resolving(Ui& ui, NodeId container, const CardButtons& card, const std::string& id) {
  const social::on_its_way::Request request = resolve_of(id);
  if (!social::on_its_way::pending(ui, request)) return;
  t_resolving.hear(request, Resolving{container, card});
  set_busy(ui, card, true);
}

}  // namespace

std::string when_text(std::int64_t at_millis) {
  // Division in C++ rounds towards zero, so times before 1970 with leftover milliseconds need one
  // second less: -1500 gives -1, corrected to -2, while -2000 stays at -2.
  const std::int64_t seconds = at_millis / 1000 - ((at_millis % 1000 != 0 && at_millis < 0) ? 1 : 0);
  // Matters where time_t is narrower than 64 bits; the cast below would then change the value. A
  // time that cannot be shown gives an empty text.
  if (seconds < std::numeric_limits<std::time_t>::min() || seconds > std::numeric_limits<std::time_t>::max()) {
    return "";
  }
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  // localtime_r fills a struct owned by this call and returns null when the time cannot be
  // represented. The month is checked as well because it is about to index the table of names.
  if (localtime_r(&t, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11) return "";
  char clock[8];
  // The hour and minute are padded to two digits, the day below is not: "Mar 5, 09:07" in the
  // machine's own time zone. The year is left out.
  std::snprintf(clock, sizeof clock, "%02d:%02d", local.tm_hour, local.tm_min);
  return std::string(kMonths[local.tm_mon]) + " " + std::to_string(local.tm_mday) + ", " + clock;
}

// A dismissal carries just the id and status, and days is ignored. A ban adds the services it
// covers, its length and its reason; "Ban for good" is sent as 0 days.
Json resolve_body(const std::string& id, bool ban, std::int32_t days) {
  Json body = Json::object();
  body["id"] = id;
  body["status"] = ban ? "actioned" : "dismissed";
  if (ban) {
    body["ban"] = Json({{"services", Json::array({"friends", "parties"})}, {"days", days}, {"reason", "Reported chat"}});
  }
  return body;
}

// The container is the list this card will sit in. It is passed through to resolve so that a
// successful answer can reload that list.
NodeId card(Ui& ui, NodeId container, const Json& report) {
  const std::string id = json_string_or(report, "id", "");
  const std::string target = json_string_or(report, "targetName", "");
  const NodeId pill = styled(ui, dori_core::unicode_case::upper(json_string_or(report, "category", "")),
                             "-fx-background-color: #d93a3a; -fx-background-radius: 8; -fx-padding: 2 8 2 8; "
                             "-fx-text-fill: white; -fx-font-size: 10px; -fx-font-weight: 800;",
                             false);
  const NodeId title = styled(ui, json_string_or(report, "reporterName", "") + "  reported  " + target,
                              "-fx-font-weight: 700; -fx-text-fill: white;", false);
  const NodeId header = ui.hbox({pill, title}, 10);
  ui.set_alignment(header, dori_ui::css::Pos::CenterLeft);
  // Any context other than "party", including a missing one, is shown as direct messages.
  const std::string where = json_string_or(report, "context", "") == "party" ? "Party chat" : "Direct messages";
  const NodeId card = ui.vbox({header, hint(ui, where + "  \u00b7  " + when_text(view::whole_number(report, "at")))}, 6);
  ui.add_class(card, "settings-card");

  const std::string reason = json_string_or(report, "reason", "");
  if (!dori::unicode_space::is_blank(reason)) {
    ui.insert_child(card, Ui::kEnd, styled(ui, "\u201c" + reason + "\u201d", "-fx-text-fill: white;", true));
  }
  ui.insert_child(card, Ui::kEnd, messages_box(ui, report));

  const NodeId status = hint(ui, "");
  const NodeId spring = ui.region();
  // The spring takes up the free width, which leaves the status text at the left and pushes the
  // buttons added later to the right.
  ui.set_hgrow(spring, dori_ui::layout::kGrowAlways);
  const NodeId actions = ui.hbox({status, spring}, 8);
  ui.set_alignment(actions, dori_ui::css::Pos::CenterLeft);
  const struct {
    const char* text;
    const char* cls;
    bool ban;
    std::int32_t days;
  } buttons[] = {{"Dismiss", "ghost-button", false, 0},
                 {"Ban 7 days", "danger-ghost-button", true, 7},
                 {"Ban for good", "danger-ghost-button", true, 0}};
  CardButtons resolving{{}, status};
  for (const auto& b : buttons) {
    const NodeId button = ui.button(b.text);
    ui.add_class(button, b.cls);
    ui.insert_child(actions, Ui::kEnd, button);
    resolving.buttons.push_back(button);
  }
  // A second loop is needed because each handler captures a copy of resolving. Attached during the
  // first loop, the earlier handlers would know only some of the buttons and leave the others
  // enabled during a request.
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    widgets::on_action(ui, resolving.buttons[i],
                       [container, resolving, id, ban = buttons[i].ban, days = buttons[i].days](Ui& u) {
                         resolve(u, container, resolving, id, ban, days);
                       });
  }
  // Has to wait until the buttons are collected. If this report's resolve is still out, the new
  // card appears disabled and becomes the one that receives the answer.
  hold_while_resolving(ui, container, resolving, id);
  ui.insert_child(card, Ui::kEnd, actions);
  ui.insert_child(card, Ui::kEnd,
                  hint(ui, "A ban stops their friends system and parties (in game: /darozedid " + target +
                               " for more)."));
  return card;
}

// Fetches the open reports and replaces the container's content with cards, a note that there are
// none, or the failure text. It runs again after each successful resolve, which is how a handled
// report leaves the list.
void load(Ui& ui, NodeId container) {
  widgets::background(
      ui,
      [store = store::coins::store_of_app()]() -> Listing {
        // Returning a string selects the variant's second alternative, the failure, which the
        // callback recognises by index 1.
        if (!store) return store::coins::or_went_wrong("");
        auto reply = dori_net::social::api::get(*store, "/v1/staff/reports?status=open");
        if (!reply) return store::coins::failure_sentence(reply.error());
        return std::move(*reply);
      },
      [container](Ui& u, const Listing& listing) {
        if (!u.live(container)) return;
        if (listing.index() == 1) {
          u.replace_children(container, {hint(u, std::get<1>(listing))});
          return;
        }
        const Json& reports = view::array_of(std::get<0>(listing), "reports");
        if (reports.empty()) {
          u.replace_children(container, {hint(u,
                                              "No open reports. Chat reports from players land here (and in "
                                              "Discord, if the reports webhook is set).")});
          return;
        }
        std::vector<NodeId> cards;
        for (const Json& report : reports) cards.push_back(card(u, container, report));
        u.replace_children(container, cards);
        // The cards are already in place by now, so leaving here skips only the animation.
        if (widgets::reduced_motion()) return;
        for (std::size_t i = 0; i < cards.size() && i < kEntrances; ++i) {
          dori_ui::ui_motion::enter_after(u, cards[i], static_cast<double>(i) * kEntranceStepMs);
        }
      });
}

// Sends one decision about a report. The outcome is shown on whichever card is registered when the
// reply arrives, which after a reload need not be the one that was pressed.
void resolve(Ui& ui, NodeId container, const CardButtons& card, std::string id, bool ban, std::int32_t days) {
  const social::on_its_way::Request request = resolve_of(id);
  // Refuses when a resolve for the same report is already out, so a second press changes nothing.
  if (!social::on_its_way::begin(ui, request)) return;
  // Must follow begin, because the function returns early unless the request is already pending.
  hold_while_resolving(ui, container, card, id);
  ui.set_text(card.status, "Working...");
  widgets::background(
      ui,
      [store = store::coins::store_of_app(), body = resolve_body(id, ban, days)]() -> std::optional<std::string> {
        if (!store) return store::coins::or_went_wrong("");
        const auto reply = dori_net::social::api::post_json(*store, "/v1/staff/reports/resolve", body);
        if (!reply) return store::coins::failure_sentence(reply.error());
        return std::nullopt;
      },
      [request](Ui& u, const std::optional<std::string>& failure) {
        // Ends the request and hands back the card registered for it. Only the request is
        // captured, not the pressed card, since that one may have been replaced. With no card to
        // show the answer on, nothing more is done.
        const std::optional<Resolving> shown = t_resolving.done(u, request);
        if (!shown) return;
        // Enabled again in both cases: after a failure the buttons are needed for another try,
        // with the reason shown beside them, and after a success the reload replaces the card.
        set_busy(u, shown->card, false);
        if (!failure) {
          load(u, shown->container);
        } else if (u.live(shown->card.status)) {
          u.set_text(shown->card.status, *failure);
        }
      });
}

}  // namespace dori_launcher::screens::owner::reports
