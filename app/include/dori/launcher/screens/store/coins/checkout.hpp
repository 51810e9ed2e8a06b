#pragma once
// Buying a coin pack: the checkout request, the payment page opened in the
// browser, and the order polled every 4 s until the service reports it paid
// or in review, or 30 minutes have passed.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/errors.hpp"

namespace dori_net::social::store {
class StoreState;
}

namespace dori_launcher::screens::store::coins {

// A reply of the service, or its failure.
using StoreReply = dori_net::social::StoreResult<dori_core::Json>;

inline constexpr double kPollEveryMs = 4000;

// The service client's store state of the running launcher; none without one.
std::shared_ptr<dori_net::social::store::StoreState> store_of_app();

// A failure text as the status line shows it: "Something went wrong" for an
// empty one.
std::string or_went_wrong(std::string text);
// A failure of the store path as a sentence: the service's own text, but a
// bare code word of its ("not_found") reads "Request failed (HTTP 404)", or
// "Something went wrong" without a status.
std::string failure_sentence(const dori_net::social::api::StoreError& error);

// Runs `work` on the service client's store state off the UI thread; a
// failure's text goes into `label` ("Something went wrong" when empty), a
// reply to `done` on the UI thread. Without a client the work fails with
// `unreachable`. The `busy` button stays disabled while the request is on its
// way: one request per action, and a press while it waits asks nothing.
template <class Work, class Done>
void service_request(dori_ui::ui::Ui& ui, Work work, app::NodeId label, Done done, std::string unreachable = {},
                     std::optional<app::NodeId> busy = std::nullopt) {
  if (busy && !widgets::hold_until_reply(ui, *busy)) return;
  widgets::background(
      ui,
      [store = store_of_app(), work = std::move(work), unreachable = std::move(unreachable)]() -> StoreReply {
        if (!store) return dori_net::social::api::StoreError{unreachable, 0};
        return work(*store);
      },
      [label, busy, done = std::move(done)](dori_ui::ui::Ui& u, StoreReply reply) {
        if (busy) widgets::let_go(u, *busy);
        if (!reply) {
          u.set_text(label, or_went_wrong(reply.error().message));
          return;
        }
        done(u, *reply);
      });
}
inline constexpr std::chrono::seconds kPollLimit{1800};

// Where the answer of a page's request on its way (a checkout, an ad) shows:
// the button it holds, the status line and the page's reload. A page built
// again meanwhile shows it with its own.
struct Asking {
  app::NodeId button;
  app::NodeId status;
  app::UiAction reload;
};
// Marks the request on its way and holds the button; false, with nothing
// changed, when it is on its way already.
bool begin_asking(dori_ui::ui::Ui& ui, const social::on_its_way::Request& request, const Asking& asking);
// While the request is on its way: an enabled button held, and the answer
// shown by these instead of the ones before.
void hold_asking(dori_ui::ui::Ui& ui, const social::on_its_way::Request& request, const Asking& asking);
// The request's answer is in: it may be sent again, its button let go. Where
// to show the answer; none when the request was another UI's.
std::optional<Asking> asked(dori_ui::ui::Ui& ui, const social::on_its_way::Request& request);

// {"packId": pack, "code": code} with the code only when one is given.
dori_core::Json checkout_body(const std::string& pack_id, const std::optional<std::string>& code);

// Whether a payment page may open: "https://" followed by an address free
// of white space and control characters.
bool secure_page(std::string_view address);

// One poll's work: GET the order; a reply object with a balance sets the
// wallet's balance and tells the listeners. Anything else is a failure, as
// is a balance or a count of coins out of range.
dori_net::social::StoreResult<dori_core::Json> poll_work(dori_net::social::store::StoreState& store,
                                                         const std::string& order_id);

// The buy action of a pack: one checkout of the pack on its way at a time,
// its Buy held on every page built meanwhile; reports into the status line,
// opens the payment page and polls the order; `reload` runs once the order
// is paid.
void start_checkout(dori_ui::ui::Ui& ui, const std::string& pack_id, app::NodeId button, app::NodeId status,
                    const app::UiAction& reload);

// A pack's Buy built while its checkout is on its way is held.
void hold_checkout(dori_ui::ui::Ui& ui, const std::string& pack_id, const Asking& asking);

// The orders polled now (a test and a measurement look).
std::size_t orders_polled();

}  // namespace dori_launcher::screens::store::coins
