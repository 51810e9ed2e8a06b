// The poll card: its state and closing time, the question with details and
// picture, the answers as buttons to vote with or as result bars, and the
// vote sent to the service, whose reply fills the card again.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

#include "dori/clock.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/screens/news/news_ui/rich_text.hpp"
#include "dori/launcher/screens/news/poll_editor.hpp"
#include "dori/launcher/screens/news/view.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/news/view/limits.hpp"

namespace dori_launcher::screens::news::view {
namespace {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;

constexpr double kGrowMs = 650;
// The width a bar grows to when it has none yet.
constexpr double kFallbackBarWidth = 400;
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 86'400'000;
constexpr const char* kThanks = "Thanks for voting! Click an answer to change your vote.";
constexpr const char* kSending = "Sending your vote...";

namespace on_its_way = social::on_its_way;

// The card a vote on its way fills with its answer, and its message line.
struct VoteShown {
  // Both are ids, not owned nodes; fill_poll() makes a new message line each time, so the pair
  // must be registered again after a refill.
  NodeId card;
  NodeId message;
};
// Connects a request with the card that is to get its answer. vote() registers the card it starts
// from, and fill_poll() registers a card drawn while the vote is still running.
thread_local on_its_way::Receivers<VoteShown> t_votes;

// The path and poll id together identify a vote, so votes on different polls run independently
// while a second one on the same poll is turned away.
on_its_way::Request vote_of(const Json& poll) { return {"/v1/news/vote", news_ui::text_key(poll, "id").value_or("")}; }

// The fill's actions share one copy of the poll.
using SharedPoll = std::shared_ptr<const Json>;

// What one fill reads of the poll.
struct PollView {
  bool multi = false;
  bool closed = false;
  bool results_visible = false;
  std::int64_t total = 0;
  // Indexes into the poll's options, so they are compared with an answer's position and not with
  // its text.
  std::vector<std::int64_t> mine;
  bool voted() const { return !mine.empty(); }
};

PollView read_poll(const Json& poll) {
  PollView v{news_ui::flag_key(poll, "multi"), news_ui::flag_key(poll, "closed"),
             news_ui::flag_key(poll, "resultsVisible"), news_ui::integer_key(poll, "totalVotes"), {}};
  if (const Json* votes = news_ui::array_key(poll, "myVote")) {
    for (const Json& at : *votes) {
      // Entries that aren't integers are skipped, and so are unsigned ones above INT64_MAX:
      // 9223372036854775808 would turn negative in the conversion. The rest of the list is still
      // read.
      if (at.is_number_integer() && (at.is_number_unsigned() ? at.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) : true)) {
        v.mine.push_back(at.get<std::int64_t>());
      }
    }
  }
  return v;
}

bool contains(const std::vector<std::int64_t>& list, std::int64_t at) {
  return std::find(list.begin(), list.end(), at) != list.end();
}

NodeId head_row(Ui& ui, const SharedPoll& poll, const PollView& v, bool staff) {
  const NodeId tag = widgets::classed_label(
      ui, {"label", "news-tag", v.closed ? "poll-badge-closed" : "poll-badge-open"}, v.closed ? "ENDED" : "POLL");
  std::string meta = poll_status(*poll, dori::clock::now_millis());
  // The count is added just when the poll makes its results visible.
  if (v.results_visible) meta += "  ·  " + std::to_string(v.total) + " votes";
  const NodeId row = ui.hbox({tag, widgets::text_label(ui, "news-card-date", meta)}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  if (staff) {
    const NodeId gap = ui.region();
    ui.set_hgrow(gap, dori_ui::layout::kGrowAlways);
    const NodeId edit = ui.button("Edit");
    ui.add_class(edit, "mini-button");
    widgets::on_action(ui, edit, [poll](Ui& u) { poll_editor::open(u, *poll); });
    ui.insert_child(row, Ui::kEnd, gap);
    ui.insert_child(row, Ui::kEnd, edit);
  }
  return row;
}

// The fill grows from nothing to its share of the bar over 650 ms after
// the next layout; until then, and without the growth, it follows the bar.
void size_fill(Ui& ui, NodeId bar, NodeId fill, double fraction, bool animate) {
  // Tells the width handler when it may act. It starts true without the growth; with it, it stays
  // false until the animation ends, so the two don't set the fill's width at the same time.
  const auto grown = std::make_shared<bool>(!animate);
  ui.on(bar, dori_ui::event::kWidthChanged, [fill, fraction, grown](Ui& u, NodeId b) {
    if (*grown && u.node(b)) u.set_pref_width(fill, u.node(b)->width * fraction);
  });
  if (!animate) return;
  ui.set_pref_width(fill, 0);
  // Posted so that the bar's width can be read after it has been laid out. The card may be filled
  // again before that, hence the test for both nodes.
  ui.post_task(
      [bar, fill, fraction, grown](Ui& u) {
        const dori_ui::node::Node* b = u.node(bar);
        if (!b || !u.live(fill)) return;
        // A bar 396 wide with a fraction of 0.25 grows its fill to 99.
        const double width = b->width > 0 ? b->width : kFallbackBarWidth;
        const anim::Target target = anim::Target::of(anim::Target::Kind::PrefWidth, fill);
        const std::size_t growth = u.timeline(
            {anim::KeyFrame{0, {anim::KeyValue{0.0, anim::Interpolator::linear(), target}}, nullptr},
             anim::KeyFrame{kGrowMs,
                            {anim::KeyValue{width * fraction, anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0), target}},
                            nullptr}});
        // Marks the growth as done, so later width changes of the bar resize the fill, and removes
        // the finished timeline.
        u.animation(growth)->set_on_finished(anim::make_action([growth, grown](Ui& v) {
          *grown = true;
          v.remove_animation(growth);
        }));
        u.play(growth);
      },
      "news poll bar");
}

NodeId result_row(Ui& ui, NodeId card, const SharedPoll& poll, const PollView& v, bool staff,
                  bool animate, std::size_t at, const Json& answer) {
  // A total of 0 is divided as 1, so a poll without votes gives 0 rather than a division by zero;
  // 3 of 12 votes give 0.25.
  const double fraction = static_cast<double>(news_ui::integer_key(answer, "votes")) /
                          static_cast<double>(std::max<std::int64_t>(v.total, 1));
  const bool mine = contains(v.mine, static_cast<std::int64_t>(at));
  const NodeId fill = ui.region();
  ui.add_class(fill, mine ? "poll-bar-fill-mine" : "poll-bar-fill");
  // Keeps the stack pane from stretching the fill across the whole bar; its preferred width, set
  // by size_fill(), is what shows.
  ui.set_max_width(fill, kUsePref);
  ui.set_child_alignment(fill, dori_ui::css::Pos::CenterLeft);
  const std::string text = news_ui::text_key(answer, "text").value_or("");
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, dori_ui::layout::kGrowAlways);
  const NodeId row = ui.hbox({widgets::text_label(ui, "poll-option-text", mine ? "✓  " + text : text), gap,
                              widgets::text_label(ui, "poll-option-percent",
                                                  poll_percent(news_ui::integer_key(answer, "votes"), v.total))},
                             0);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  ui.set_padding(row, {0, 12, 0, 12});
  const NodeId bar = ui.stack_pane({fill, row});
  ui.add_class(bar, "poll-bar");
  size_fill(ui, bar, fill, fraction, animate);
  // Changing a vote is offered to someone who has voted in a poll that is still open, and not on a
  // staff card.
  if (v.voted() && !v.closed && !staff) {
    if (dori_ui::node::Node* n = ui.node(bar)) n->style.edit().cursor = dori_ui::css::Cursor::Hand;
    ui.set_event_handler(bar, dori_ui::event::EventType::Clicked,
                         [card, poll](Ui& u, dori_ui::event::InputEvent&) {
                           // A changed copy brings the answer buttons back: with the results
                           // hidden and no vote of its own, fill_poll() chooses buttons over bars.
                           // Nothing is sent, so the earlier vote stands until a new one goes out.
                           Json again = poll->is_object() ? *poll : Json::object();
                           again["resultsVisible"] = false;
                           again["myVote"] = Json::array();
                           fill_poll(app::app(), u, card, again, false, false);
                         });
  }
  return bar;
}

NodeId answer_button(Ui& ui, NodeId card, const SharedPoll& poll, const PollView& v,
                     std::size_t at, const Json& answer, const std::shared_ptr<Selection>& selection, NodeId message) {
  const auto i = static_cast<std::int64_t>(at);
  const NodeId button = ui.button(news_ui::text_key(answer, "text").value_or(""));
  ui.add_class(button, contains(selection->picked, i) ? "poll-option-picked" : "poll-option");
  ui.set_max_width(button, dori_ui::layout::kUnbounded);
  ui.set_alignment(button, dori_ui::css::Pos::CenterLeft);
  ui.set_disable(button, v.closed);
  widgets::on_action(ui, button, [card, poll, multi = v.multi, i, button, selection, message](Ui& u) {
    std::vector<std::int64_t>& picked = selection->picked;
    // With a single choice the press is the vote: it replaces the pick and sends it. With several,
    // a press toggles the answer and the Vote button made in fill_poll() sends the selection.
    if (!multi) {
      picked = {i};
      vote(app::app(), u, card, *poll, selection, message);
      return;
    }
    const auto it = std::find(picked.begin(), picked.end(), i);
    if (it != picked.end()) {
      picked.erase(it);
    } else {
      picked.push_back(i);
    }
    // Replaces the whole class list, so the base class "button" has to be named again.
    u.set_classes(button, {"button", contains(picked, i) ? "poll-option-picked" : "poll-option"});
  });
  return button;
}

}  // namespace

std::string poll_status(const Json& poll, std::int64_t now_ms) {
  // A closed poll is final whatever its closing time says. A poll that is open past that time
  // reads "Ends soon" below.
  if (news_ui::flag_key(poll, "closed")) return "Final results";
  const std::int64_t closes = news_ui::integer_key(poll, "closesAt");
  if (closes <= 0) return news_ui::flag_key(poll, "multi") ? "Pick one or more" : "Pick one";
  const std::int64_t now = std::max<std::int64_t>(now_ms, 0);
  const std::int64_t left = closes - now;  // both within 0 .. INT64_MAX
  if (left <= 0) return "Ends soon";
  // Parts of a unit are cut off: 90 seconds left is "1 min", and 30 seconds would be 0 and is
  // raised to 1.
  if (left < kHour) return "Ends in " + std::to_string(std::max<std::int64_t>(left / kMinute, 1)) + " min";
  // Hours run up to two days: 47.5 hours left is "47 h", while 60 hours is "2 days". The day text
  // therefore starts at 2 and needs no singular.
  if (left < 2 * kDay) return "Ends in " + std::to_string(left / kHour) + " h";
  return "Ends in " + std::to_string(left / kDay) + " days";
}

// Each answer is rounded by itself, so the sum can miss 100: three answers with 1 of 3 votes show
// 33% each. A total of 0 gives 0% for 0 votes.
std::string poll_percent(std::int64_t votes, std::int64_t total) {
  const double share =
      std::round(static_cast<double>(votes) / static_cast<double>(std::max<std::int64_t>(total, 1)) * 100);
  char text[48];
  std::snprintf(text, sizeof text, "%.0f%%", std::isfinite(share) ? share : 0.0);
  return text;
}

// Draws the whole card anew from the poll. It serves the first showing, the way back to the
// buttons and a vote's reply, so state that must survive has to come in with the poll.
void fill_poll(const app::AppPtr&, Ui& ui, NodeId card, const Json& poll, bool staff, bool animate) {
  if (!ui.live(card)) return;
  const PollView v = read_poll(poll);
  // The handlers outlive this call, and the caller's poll may be a temporary, so they share this
  // copy.
  const auto shared = std::make_shared<const Json>(poll);
  // Visible results appear as bars for staff, for those who have voted and for closed polls;
  // others get the answer buttons first.
  const bool results = v.results_visible && (v.voted() || staff || v.closed);
  // Starts from the vote already given, so its answers show as picked and an update begins from
  // them. The buttons and the Vote button share it.
  const auto selection = std::make_shared<Selection>(Selection{v.mine});
  const NodeId message = widgets::text_label(ui, "news-card-date", "");

  std::vector<NodeId> parts{head_row(ui, shared, v, staff),
                            widgets::text_label(ui, "poll-question",
                                                news_ui::text_key(poll, "question").value_or(""), true)};
  if (const std::optional<std::string> details = news_ui::shown_key(poll, "description")) {
    parts.push_back(news_ui::rich_text(ui, details, "news-card-summary-flow"));
  }
  if (const std::optional<std::string> image = news_ui::text_key(poll, "image")) {
    const NodeId picture = news_ui::cover(ui, image, std::nullopt, "poll", 12);
    ui.set_pref_height(picture, 150);
    parts.push_back(picture);
  }
  std::vector<NodeId> rows;
  if (const Json* answers = news_ui::array_key(poll, "options")) {
    for (std::size_t at = 0; at < std::min(answers->size(), kMostAnswersShown); ++at) {
      const Json& answer = (*answers)[at];
      rows.push_back(results ? result_row(ui, card, shared, v, staff, animate, at, answer)
                             : answer_button(ui, card, shared, v, at, answer, selection, message));
    }
  }
  parts.push_back(ui.vbox(rows, 8));
  // True when the bars show a voter's own result in an open poll. The Vote button is then left
  // out, since there are no answer buttons to pick from.
  const bool thanks = !v.closed && !staff && v.voted() && v.results_visible;
  if (v.multi && !v.closed && !staff && !thanks) {
    const NodeId send = ui.button(v.voted() ? "Update vote" : "Vote");
    ui.add_class(send, "primary-button");
    widgets::on_action(ui, send, [card, shared, selection, message](Ui& u) {
      // The message line is used for this hint, and no request is begun.
      if (selection->picked.empty()) {
        u.set_text(message, "Pick at least one answer.");
        return;
      }
      vote(app::app(), u, card, *shared, selection, message);
    });
    parts.push_back(send);
  }
  if (thanks) ui.set_text(message, kThanks);
  // A vote still on its way fills this card, not the one it was sent from.
  if (const on_its_way::Request request = vote_of(poll); on_its_way::pending(ui, request)) {
    // The message is set after the thanks above, so a vote still being sent is what the card
    // reports.
    t_votes.hear(request, VoteShown{card, message});
    ui.set_text(message, kSending);
  }
  parts.push_back(message);
  ui.replace_children(card, parts);
}

void vote(const app::AppPtr& app, Ui& ui, NodeId card, const Json& poll, const std::shared_ptr<Selection>& selection,
          NodeId message) {
  // Taken once and used for the whole exchange: testing, beginning, registering the card and
  // collecting it when the reply comes.
  const on_its_way::Request request = vote_of(poll);
  if (on_its_way::pending(ui, request)) return;
  std::optional<dori_net::social::news::Client> client = app::news_client(*app);
  // Without a client or with an empty token the card asks to sign in. This comes before begin(),
  // so no request is marked as running that would never be finished.
  const std::optional<std::string> token = client ? client->context->token->get() : std::nullopt;
  if (!token || token->empty()) {
    ui.set_text(message, "Sign in to vote.");
    return;
  }
  if (!on_its_way::begin(ui, request)) return;
  // Registered before the background task starts, so the reply has a card to go to.
  t_votes.hear(request, VoteShown{card, message});
  ui.set_text(message, kSending);
  Json options = Json::array();
  for (const std::int64_t at : selection->picked) options.push_back(static_cast<std::int32_t>(at));
  Json body = Json::object();
  body["pollId"] = request.second;
  body["options"] = std::move(options);
  widgets::background(
      ui,
      [client = std::move(*client), body = std::move(body)]() -> Refreshed {
        auto reply = dori_net::social::news_api::post_json(client, "/v1/news/vote", body);
        if (!reply) return std::move(reply.error().message);
        return std::move(*reply);
      },
      [request](Ui& u, Refreshed result) {
        // Collects the card registered last, which may differ from the one the vote was sent from
        // if the page was drawn again. With no card to fill, the reply is dropped.
        const std::optional<VoteShown> shown = t_votes.done(u, request);
        if (!shown) return;
        if (const auto* failure = std::get_if<std::string>(&result)) {
          // A failure changes just the message line, so the picked answers stay and the vote can
          // be sent again.
          u.set_text(shown->message, failure->empty() ? "Something went wrong" : *failure);
          return;
        }
        // The reply is the poll with the new counts; filling the card from it also replaces the
        // buttons and the selection. This call asks for the growing bars, unlike the first
        // showing.
        fill_poll(app::app(), u, shown->card, std::get<Json>(result), false, true);
      });
}

}  // namespace dori_launcher::screens::news::view
