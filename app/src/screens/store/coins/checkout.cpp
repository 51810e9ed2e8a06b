/*
 * Sells a coin pack through a web page and watches the order until it is settled. A press posts
 * the checkout in the background; the answer opens the browser and starts a timeline whose ticks
 * poll the order until it is paid, under review or past the time limit. Requests on their way are
 * kept apart from the controls showing them, so a rebuilt page can take over an answer. That
 * bookkeeping is per thread and belongs to the UI side; background work gets copies or shared
 * pointers.
 */
#include "dori/launcher/screens/store/coins/checkout.hpp"

#include <chrono>
#include <utility>

#include "dori/clock.hpp"
#include "dori/core/log.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/core/network/network.hpp"
#include "dori/launcher/screens/store/coins/code.hpp"
#include "dori/launcher/screens/store/coins/reply.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/json.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::coins {
namespace {

namespace social_store = dori_net::social::store;
namespace on_its_way = social::on_its_way;
using dori_core::Json;
using dori_ui::ui::Ui;

constexpr const char* kWentWrong = "Something went wrong";

// The page's controls showing each request on its way.
thread_local on_its_way::Receivers<Asking> t_asking;

// The pack is part of the request, which tells a checkout of one pack from that of another.
// Starting and holding both build it here, so they agree on it.
on_its_way::Request checkout_of(const std::string& pack_id) { return {"/v1/store/checkout", pack_id}; }

// Registers the controls that will show the answer and disables the button meanwhile; asked is the
// counterpart that lets it go.
void hear(Ui& ui, const on_its_way::Request& request, const Asking& asking) {
  t_asking.hear(request, asking);
  ui.set_disable(asking.button, true);
}

// One order being polled; shared by its timeline's ticks and their polls.
struct Order {
  // The done flag makes late ticks and answers harmless, and in_flight holds the order to one poll
  // at a time. Both are changed on the UI side, not by the background work.
  std::string id;
  dori::clock::SteadyTime start;
  std::shared_ptr<social_store::StoreState> store;
  app::NodeId status;
  app::NodeId button;
  app::UiAction reload;
  std::optional<std::size_t> timeline;
  bool done = false;
  bool in_flight = false;
};

// Counts orders whose timeline is running: up in start_polling, down in finish.
thread_local std::size_t t_polled = 0;

// Must run once per order, because a second run would take the unsigned counter down again and
// could wrap it below zero. Both callers check done first.
void finish(Ui& ui, Order& order) {
  order.done = true;
  if (order.timeline) ui.remove_animation(*order.timeline);
  order.timeline.reset();
  --t_polled;
}

// Measured on the steady clock, so a change of the system's time neither cuts the wait short nor
// stretches it.
bool past_limit(const Order& order) { return dori::clock::steady_now() - order.start > kPollLimit; }

void answered(Ui& ui, const std::shared_ptr<Order>& order, const StoreReply& result) {
  // Reset before the early return, so that a failed poll doesn't block the ones after it.
  order->in_flight = false;
  // A single failed poll says nothing to the player; the next tick asks again until the limit is
  // reached.
  if (!result || order->done) return;
  const Json& reply = *result;
  const std::string status = reply::text(reply, "status");
  if (status == "paid") {
    finish(ui, *order);
    ui.set_text(order->status, "Payment received - " + std::to_string(reply::integer(reply, "coins")) +
                                   " coins added. Thank you!");
    if (order->reload) (*order->reload)(ui);
    return;
  }
  if (status == "review") {
    // A payment under review ends the polling but doesn't reload the page, since no coins have
    // arrived yet.
    finish(ui, *order);
    ui.set_text(order->status, "Your payment is being checked - the coins arrive once it's confirmed.");
    return;
  }
  // Another status, such as an order still open, just waits for the next tick unless time is up.
  if (past_limit(*order)) {
    finish(ui, *order);
    ui.set_disable(order->button, false);
  }
}

// A tick: the limit first (an unreachable service never answers), then one
// poll unless the last one still runs. It never waits.
void tick(Ui& ui, const std::shared_ptr<Order>& order) {
  if (order->done) return;
  if (past_limit(*order)) {
    finish(ui, *order);
    ui.set_disable(order->button, false);
    return;
  }
  // Without a store nothing is ever polled, and the timeline simply runs until the limit ends it.
  if (order->in_flight || !order->store) return;
  order->in_flight = true;
  // The work gets its own store pointer and id and doesn't touch the order, whose fields change on
  // the UI side.
  widgets::background(
      ui, [store = order->store, id = order->id] { return poll_work(*store, id); },
      [order](Ui& u, StoreReply result) { answered(u, order, result); });
}

void start_polling(Ui& ui, const std::shared_ptr<Order>& order) {
  // The timeline holds the order; the order holds only the timeline's index.
  const std::size_t index = ui.timeline({dori_ui::anim::KeyFrame{
      kPollEveryMs, {}, dori_ui::anim::make_action([order](Ui& u) { tick(u, order); })}});
  // A cycle count of -1 repeats the single key frame without end; finish is what stops it.
  ui.animation(index)->set_cycle_count(-1);
  // The index must be known before the first tick, since finish needs it to remove the timeline.
  order->timeline = index;
  ++t_polled;
  ui.play(index);
}

void opened(Ui& ui, const std::shared_ptr<social_store::StoreState>& store, app::NodeId button, app::NodeId status,
            const app::UiAction& reload, const Json& reply) {
  const std::string url = reply::text(reply, "checkoutUrl");
  // The address comes from the service's reply and is handed to the system's browser, so it is
  // checked before it is opened. A refusal creates no order and starts no polling.
  if (!secure_page(url)) {
    dori_core::log_warn("[store] refused a checkout page that isn't https");
    ui.set_text(status, kWentWrong);
    return;
  }
  widgets::open_or_log(url);
  ui.set_text(status, "Finish the payment in your browser - your coins appear here automatically.");
  auto order = std::make_shared<Order>();
  order->id = reply::text(reply, "orderId");
  // The limit counts from the opening of the page, not from the first poll.
  order->start = dori::clock::steady_now();
  order->store = store;
  order->status = status;
  order->button = button;
  order->reload = reload;
  start_polling(ui, order);
}

}  // namespace

std::shared_ptr<social_store::StoreState> store_of_app() {
  const app::AppPtr app = app::app();
  return app->net() ? app->net()->store : nullptr;
}

std::string or_went_wrong(std::string text) { return text.empty() ? std::string(kWentWrong) : text; }

std::string failure_sentence(const dori_net::social::api::StoreError& error) {
  // A message that is a code word rather than a sentence isn't shown; the HTTP status gives the
  // text instead. Status 0 means there is none, and the general sentence is used.
  if (!dori_core::network::code_word(error.message)) return or_went_wrong(error.message);
  return error.status != 0 ? dori_core::network::status_sentence(error.status) : std::string(kWentWrong);
}

Json checkout_body(const std::string& pack_id, const std::optional<std::string>& code) {
  Json body = Json::object();
  body["packId"] = pack_id;
  // Without a code the member is left out, rather than sent empty.
  if (code) body["code"] = *code;
  return body;
}

bool secure_page(std::string_view address) {
  if (!address.starts_with("https://") || address.size() == 8) return false;
  for (const char c : address) {
    const auto u = static_cast<unsigned char>(c);
    // Refuses spaces, control characters and DEL. The unsigned value matters: as negative chars,
    // bytes from 0x80 up would count as below 0x20.
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

// The reply is applied to the store only after its balance is present and the figures are in
// range. A bad reply becomes an error, which answered treats like a failed poll.
dori_net::social::StoreResult<Json> poll_work(social_store::StoreState& store, const std::string& order_id) {
  auto reply = dori_net::social::api::get(store, "/v1/store/order?id=" + dori_core::modrinth::form_encode(order_id));
  if (!reply) return reply.error();
  const auto balance = reply->is_object() ? dori_net::json::get_i64(*reply, "balance") : std::nullopt;
  if (!balance) return dori_net::social::api::StoreError{"no balance", 0};
  if (!social_store::coins_in_range(*balance) ||
      !social_store::member_in_range(*reply, "coins", social_store::Figure::Coins)) {
    social_store::log_refused(store, "an order");
    return dori_net::social::api::StoreError{"no balance", 0};
  }
  return social_store::apply_balance(store, std::move(*reply));
}

bool begin_asking(Ui& ui, const on_its_way::Request& request, const Asking& asking) {
  // The controls are registered only once the request was accepted, so a refused press leaves the
  // earlier registration in place.
  if (!on_its_way::begin(ui, request)) return false;
  hear(ui, request, asking);
  return true;
}

void hold_asking(Ui& ui, const on_its_way::Request& request, const Asking& asking) {
  // A button disabled for its own reason ("Coming soon") stays out of it.
  const dori_ui::node::Node* button = ui.node(asking.button);
  // For a page built while the request is on its way: its new button takes over the answer.
  if (on_its_way::pending(ui, request) && button && !button->disabled) hear(ui, request, asking);
}

// Gives back the controls now showing the request, which may differ from those that started it.
// With none, callers drop the answer.
std::optional<Asking> asked(Ui& ui, const on_its_way::Request& request) {
  std::optional<Asking> asking = t_asking.done(ui, request);
  if (asking) widgets::let_go(ui, asking->button);
  return asking;
}

void start_checkout(Ui& ui, const std::string& pack_id, app::NodeId button, app::NodeId status,
                    const app::UiAction& reload) {
  const on_its_way::Request request = checkout_of(pack_id);
  if (!begin_asking(ui, request, Asking{button, status, reload})) return;
  ui.set_text(status, "Opening secure checkout...");
  const auto store = store_of_app();
  std::optional<std::string> code;
  // Read here and not in the background work, because the code is kept per thread and another
  // thread would see its own, empty one.
  if (const auto applied = applied_code()) code = applied->code;
  widgets::background(
      ui,
      [store, body = checkout_body(pack_id, code)]() -> StoreReply {
        // The empty message turns into the general sentence on the way to the status line.
        if (!store) return dori_net::social::api::StoreError{"", 0};
        return dori_net::social::api::post_json(*store, "/v1/store/checkout", body);
      },
      [store, request](Ui& u, StoreReply result) {
        const std::optional<Asking> shown = asked(u, request);
        // With no controls to answer to, the browser isn't opened and no order is polled.
        if (!shown) return;
        if (!result) {
          u.set_text(shown->status, or_went_wrong(result.error().message));
          return;
        }
        opened(u, store, shown->button, shown->status, shown->reload, *result);
      });
}

void hold_checkout(Ui& ui, const std::string& pack_id, const Asking& asking) {
  hold_asking(ui, checkout_of(pack_id), asking);
}

std::size_t orders_polled() { return t_polled; }

}  // namespace dori_launcher::screens::store::coins
