// The known issues page: the service's list narrowed by five filters and a
// search, at most 300 rows at a time, and "I have this too" on each row.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "screens/tester/lists/nodes.hpp"

namespace dori_launcher::screens::tester::lists {
namespace {

using advent::json_str;
using dori_core::unicode_case::lower;
using dori_core::unicode_case::upper;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;

// These texts are both the button labels and the values passes_filter compares, so a renamed label
// has to change there too; one it doesn't know lets every issue through. They are literals, which
// lets the button handlers keep the bare pointer.
constexpr const char* kFilters[] = {"All", "Bugs", "Crashes", "Suggestions", "In progress"};

// One issue with what the filters and the search read of it, read once.
struct Issue {
  // A copy of the service's record, from which known_row builds the row.
  Json record;
  std::string type;
  // As state_of gives it, so "New" for a record without a state.
  std::string state;
  std::string haystack;  // summary, id and area, lower-cased
};

// Owned jointly by the filter and search handlers, which hold it by shared pointer. It keeps node
// ids only, so the nodes can be gone while the page data still exists.
struct KnownPage {
  std::vector<Issue> issues;
  // Has to agree with the button that known_page highlights at the start.
  std::string filter = "All";
  NodeId search;
  NodeId count;
  NodeId list;
  // Held while the latest rendering's rows are being built.
  std::shared_ptr<const int> rendering;
  // Kept across renderings: a row built again shows its issue's send.
  MeToosPtr sends = std::make_shared<MeToos>();
};

// Exact, case-sensitive matches. "Bugs" is whatever is neither a crash nor a suggestion, so a type
// nobody listed here lands there. "In progress" looks at the state alone: a "Crash" in "Testing"
// passes both "Crashes" and "In progress".
bool passes_filter(const std::string& filter, const Issue& issue) {
  const std::string& t = issue.type;
  if (filter == "Bugs") return t != "Crash" && t != "Suggestion" && t != "Feature Request";
  if (filter == "Crashes") return t == "Crash";
  if (filter == "Suggestions") return t == "Suggestion" || t == "Feature Request";
  if (filter == "In progress") {
    return issue.state == "Testing" || issue.state == "Confirmed" || issue.state == "In Progress";
  }
  // Reached by "All".
  return true;
}

// The rows of the matches: those the frame shows now, the others over the
// next frames; a later rendering's rows replace what an earlier one had
// still to build.
void render_known(Ui& ui, KnownPage& page) {
  // A handler can run after the page was replaced; the check comes before the search field is
  // read.
  if (!ui.live(page.list)) return;
  // Lower-cased like the haystack, so "  CRASH " searches for "crash". A query of spaces only
  // becomes empty and matches everything.
  const std::string query = lower(dori::unicode_space::trim(ui.text(page.search)));
  // Replacing the token releases the previous one, so row builders left from an earlier rendering
  // find their weak pointer expired and build nothing. The number in it is never read.
  page.rendering = std::make_shared<const int>(0);
  // The builders must hold it weakly: a strong copy in one of them would keep an outdated
  // rendering alive.
  const std::weak_ptr<const int> rendering = page.rendering;
  std::size_t count = 0;
  std::vector<kit::RowBuilder> rows;
  for (const Issue& issue : page.issues) {
    if (!passes_filter(page.filter, issue)) continue;
    if (!query.empty() && issue.haystack.find(query) == std::string::npos) continue;
    ++count;
    // Goes on counting after the limit, so the label tells the number of matches. With a limit of
    // 300 and 450 matches, 300 builders are queued and the count is 450.
    if (count > kKnownRows) continue;
    // The builder may run some frames later, so it carries its own copy of the record and a share
    // of the send states instead of references into the page.
    rows.push_back([rendering, record = issue.record, sends = page.sends](Ui& u) -> std::optional<NodeId> {
      if (rendering.expired()) return std::nullopt;
      return known_row(u, record, sends);
    });
  }
  ui.set_text(page.count, std::to_string(count) + " shown");
  // The old rows go before either the "Nothing matches." line or the new rows are put in.
  ui.replace_children(page.list, {});
  if (count == 0) {
    ui.insert_child(page.list, Ui::kEnd, muted_line(ui, "Nothing matches."));
    return;
  }
  kit::fill(ui, page.list, std::move(rows), kit::Entrance::none, kit::FirstRows::shown);
}

// The issue's buttons still shown, those gone dropped.
std::vector<NodeId>& live_buttons(Ui& ui, MeToos& sends, const std::string& id) {
  // Every row built adds a button here, and each keystroke in the search rebuilds rows; dropping
  // dead ones at each call keeps the list from growing.
  std::vector<NodeId>& buttons = sends.buttons[id];
  std::erase_if(buttons, [&ui](NodeId b) { return !ui.live(b); });
  return buttons;
}

// A button as its issue's send stands; untouched while none was made.
void show_send(Ui& ui, NodeId button, const MeToos& sends, const std::string& id) {
  // Noted wins over sending when the label is chosen.
  const bool noted = sends.noted.contains(id);
  // Leaves a new button enabled with its first label.
  if (!noted && !sends.sending.contains(id)) return;
  ui.set_text(button, noted ? "Thanks - noted" : "Sending...");
  ui.set_disable(button, true);
}

// One send per issue: a second press on another row built for it meanwhile
// finds it on its way or noted.
void me_too(Ui& ui, const MeToosPtr& sends, const std::string& id) {
  // The insert both tests and marks: its second is false when the id is already on its way. A
  // failed send takes the id out again, so only then can the issue be sent once more.
  if (sends->noted.contains(id) || !sends->sending.insert(id).second) return;
  // After the insert, because show_send reads the set. It goes over all the issue's buttons, not
  // just the pressed one.
  for (const NodeId b : live_buttons(ui, *sends, id)) show_send(ui, b, *sends, id);
  // The client and version are fetched here on the UI thread; the task works with its own copies.
  widgets::background(
      ui, [client = client_of_app(), id, version = app::app()->env().launcher_version] {
        return send_me_too(client, id, version);
      },
      [sends, id](Ui& u, bool sent) {
        // Done for success and failure alike, and before the buttons, which may all be gone by
        // now. The shared pointer keeps the sets valid even then.
        sends->sending.erase(id);
        if (sent) sends->noted.insert(id);
        // Looked up again instead of captured, since a search or filter may have rebuilt the row
        // during the send.
        for (const NodeId b : live_buttons(u, *sends, id)) {
          u.set_text(b, sent ? "Thanks - noted" : "Couldn't send");
          // A success stays disabled from show_send. After a failure the button works again, and
          // because the id is in neither set the next press gets past the check in me_too.
          if (!sent) u.set_disable(b, false);
        }
      });
}

NodeId chip(Ui& ui, std::string_view text, std::vector<std::string> classes) {
  return widgets::classed_label(ui, std::move(classes), text);
}

}  // namespace

// Builds the row and also enters its button in the send states, so a send started from one row
// reaches every other row of the same issue.
NodeId known_row(Ui& ui, const Json& issue, const MeToosPtr& sends) {
  const NodeId id = chip(ui, json_str(issue, "id"), {"label", "tw-known-id"});
  const NodeId summary = widgets::classed_label(ui, {"label", "tw-known-title"}, json_str(issue, "summary"), true);
  const NodeId head = ui.hbox({id, summary}, 10);
  ui.set_alignment(head, Pos::BaselineLeft);

  const std::string type = json_str(issue, "type");
  // The slug makes the type usable as a style class: "Feature Request" gives
  // "tw-type-feature-request".
  const NodeId type_chip = chip(ui, upper(type), {"label", "tw-type", "tw-type-" + type_slug(type)});
  const std::string state = state_of(issue);
  const NodeId state_chip = chip(ui, upper(state), {"label", "tw-state"});
  const std::string color = state_color(state);
  // Two hex digits added to the colour are its opacity: "#4CD07D" becomes "#4CD07D22", 34 of 255
  // or about 13 percent. This works only while state_color returns six-digit colours.
  ui.set_style(state_chip, "-fx-text-fill: " + color + "; -fx-background-color: " + color + "22;");
  const NodeId chips = ui.hbox({type_chip, state_chip}, 6);
  ui.set_alignment(chips, Pos::CenterLeft);
  if (const std::string area = json_str(issue, "area"); !area.empty()) {
    ui.insert_child(chips, Ui::kEnd, chip(ui, area, {"label", "tw-area"}));
  }
  // One report or a missing number gets no chip; seven give "7x".
  if (const std::int64_t seen = number_of(issue, "occurrences"); seen > 1) {
    ui.insert_child(chips, Ui::kEnd, chip(ui, std::to_string(seen) + "x", {"label", "tw-area"}));
  }
  const NodeId text = ui.vbox({head, chips}, 5);
  ui.set_hgrow(text, dori_ui::layout::kGrowAlways);

  const NodeId button = classed_button(ui, "I have this too", {"button", "tw-answer", "tw-answer-skip"});
  // The minimum is the preferred width, so a long summary can't squeeze the button's label.
  ui.set_min_width(button, dori_ui::layout::kUsePref);
  const std::string key = json_str(issue, "id");
  // Entered before show_send and before any press, so a row rebuilt during a send starts as
  // "Sending..." and is still updated when the answer comes.
  live_buttons(ui, *sends, key).push_back(button);
  show_send(ui, button, *sends, key);
  widgets::on_action(ui, button, [sends, key](Ui& u) { me_too(u, sends, key); });

  const NodeId row = ui.hbox({text, button}, 14);
  ui.set_alignment(row, Pos::CenterLeft);
  ui.add_class(row, "tw-card");
  ui.add_class(row, "tw-known");
  return row;
}

// Takes the finished result of the fetch, by which time the container may be gone. An error
// replaces the content with the failure text and builds no page.
void known_page(Ui& ui, NodeId container, const Listed& result) {
  if (!ui.live(container)) return;
  if (result.error) {
    show_failure(ui, container, "Known issues", *result.error);
    return;
  }
  auto page = std::make_shared<KnownPage>();
  // Anything but an array is treated as an empty list: the page then says "0 open" and "Nothing
  // matches."
  if (result.items.is_array()) {
    page->issues.reserve(result.items.size());
    for (const Json& record : result.items) {
      Issue issue{record, json_str(record, "type"), state_of(record), {}};
      // One string for all three fields, with spaces between: "Login fails", "AB-12" and "UI" give
      // "login fails ab-12 ui". A query may run across fields, as "fails ab" does here.
      issue.haystack =
          lower(json_str(record, "summary") + " " + json_str(record, "id") + " " + json_str(record, "area"));
      page->issues.push_back(std::move(issue));
    }
  }
  // This number is the whole list and stays as it is; the count beside the filters follows the
  // matches.
  ui.replace_children(container, {title_label(ui, "Known issues"),
                                  muted_line(ui, std::to_string(page->issues.size()) + " open")});

  page->search = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(page->search, "Search known issues...");
  ui.add_class(page->search, "tw-search");
  // Created empty because the button handlers need its id; the buttons, spacer and count are put
  // in afterwards.
  const NodeId filters = ui.hbox({}, 6);
  ui.set_alignment(filters, Pos::CenterLeft);
  page->list = ui.vbox({}, 8);
  page->count = widgets::text_label(ui, "tw-group-count", "");

  for (const char* name : kFilters) {
    const NodeId b = classed_button(ui, name, {"button", "tw-filter"});
    if (std::string_view(name) == "All") ui.add_class(b, "tw-filter-on");
    // Captures the page by shared pointer, which keeps it alive after this function returns.
    widgets::on_action(ui, b, [page, filters, b, name](Ui& u) {
      page->filter = name;
      // The children include the spacer and the count label too; they never carry the class.
      for (const NodeId other : u.children(filters)) u.remove_class(other, "tw-filter-on");
      u.add_class(b, "tw-filter-on");
      render_known(u, *page);
    });
    ui.insert_child(filters, Ui::kEnd, b);
  }
  ui.insert_child(filters, Ui::kEnd, spacer(ui));
  ui.insert_child(filters, Ui::kEnd, page->count);
  ui.on(page->search, dori_ui::event::kTextChanged, [page](Ui& u, NodeId) { render_known(u, *page); });

  for (const NodeId n : {page->search, filters, page->list}) ui.insert_child(container, Ui::kEnd, n);
  // Comes last, since the rendering uses the search field, the count and the list set above.
  render_known(ui, *page);
}

}  // namespace dori_launcher::screens::tester::lists
