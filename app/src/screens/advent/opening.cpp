// Opening today's door: the click, the open request off the UI thread, the
// swing on the left hinge and the meeting of the two; the owner preview's
// reset and the wallet refresh after an opening.

#include <memory>
#include <string>
#include <utility>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/advent/present.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/ui_sounds/sounds.hpp"

namespace dori_launcher::screens::advent {

namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;
namespace social_store = dori_net::social::store;

constexpr double kSwingMs = 620;

std::shared_ptr<social_store::StoreState> store_of_app() {
  const app::AppPtr app = app::app();
  return app && app->net() ? app->net()->store : nullptr;
}

// The open request: the tour's sample, else the service's reply with its
// balance taken over, or the failure's sentence.
OpenResult request_open(const std::shared_ptr<social_store::StoreState>& store) {
  if (!store) return std::string();
  if (social_store::tour_mode(store->context())) return dori_net::social::advent::sample(store->context(), true);
  auto reply = dori_net::social::api::post_json(
      *store, "/v1/advent/open" + dori_net::social::advent::day_query(store->context()), Json::object());
  if (!reply) return reply.error().message;
  return social_store::apply_balance(*store, std::move(*reply));
}

void swing_end(Ui& ui, const Rendezvous& meet, const DoorRef& door) {
  await_open_result(ui, meet, [door](Ui& u, OpenResult result) { show_present(door, u, std::move(result)); });
}

}  // namespace

anim::Target door_value(const Cell& value, NodeId leaf) {
  return anim::Target::custom(std::make_shared<const std::function<void(Ui&, double)>>([value, leaf](Ui& u, double v) {
                                *value = v;
                                door_swing(u, leaf, v);
                              }),
                              std::make_shared<const std::function<double(Ui&)>>([value](Ui&) { return *value; }));
}

void open_today(Ui& ui, const PagePtr& page, NodeId cell, NodeId leaf, std::int64_t day) {
  // One request per door: a second click finds the flag set.
  if (!page || std::exchange(page->opening, true)) return;
  ui.remove_event_handler(cell, Ui::kHandlerSlot + static_cast<std::uint64_t>(dori_ui::event::EventType::Clicked));
  if (dori_ui::ui_sounds::enabled()) dori_ui::ui_sounds::play("tab");
  const Rendezvous meet;
  widgets::background(
      ui, [store = store_of_app()] { return request_open(store); },
      [meet](Ui& u, const OpenResult& result) { on_open_result(u, meet, result); });
  const DoorRef door{page, std::make_shared<double>(0.0), cell, leaf, day};
  const std::size_t swing = ui.add_animation(
      anim::AnimationKind::Timeline, {},
      {anim::KeyFrame{kSwingMs, {anim::KeyValue{1.0, anim::Interpolator::ease_out(), door_value(door.value, leaf)}},
                      nullptr}},
      kSwingMs);
  if (anim::Animation* a = ui.animation(swing)) {
    a->set_on_finished(anim::make_action([meet, door](Ui& u) { swing_end(u, meet, door); }));
  }
  ui.play(swing);
}

void reset_doors(Ui& ui, const PagePtr& page) {
  widgets::background(
      ui,
      [store = store_of_app()]() -> std::optional<Json> {
        if (!store) return std::nullopt;
        auto reply = dori_net::social::api::post_json(
            *store, "/v1/advent/reset" + dori_net::social::advent::day_query(store->context()), Json::object());
        if (!reply) return std::nullopt;
        return std::move(*reply);
      },
      [weak = std::weak_ptr<PageState>(page)](Ui& u, const std::optional<Json>& state) {
        on_reset(u, weak.lock(), state);
      });
}

// A background job like the page's others: it is counted until it ends, so
// nothing that waits for the page's jobs misses it.
void refresh_wallet(Ui& ui) {
  const app::AppPtr app = app::app();
  if (!app) return;
  widgets::background(
      ui,
      [store = store_of_app(), env = app->env()] {
        // A failed wallet is dropped; the cape library is read again either way.
        if (store) (void)social_store::fetch_wallet(*store);
        dori_core::data::cape_library::entries(env);
        return true;
      },
      [](Ui&, bool) {});
}

}  // namespace dori_launcher::screens::advent
