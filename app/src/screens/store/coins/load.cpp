/*
 * Loads the coins page's data off the UI thread and swaps the finished page into its host. `load`
 * starts the work, `load_work` fetches the catalogue, the wallet and, where offered, the rewards,
 * and the callback turns the result into either a failure label or a new page. The host outlives
 * these swaps, so a reload runs the same path on it. `kept_of` reads the old page before the swap
 * and finds the matching nodes of the new one, then `carry_over` moves the state across.
 */
#include "dori/launcher/screens/store/coins/load.hpp"

#include <memory>
#include <utility>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/env.hpp"
#include "dori/core/network/network.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/coins/page.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::coins {

namespace social_store = dori_net::social::store;

namespace {

// What a page shows that its rebuild keeps: the code field with what was
// typed into it and whether it had focus, and the status line's text.
struct Kept {
  std::optional<dori_ui::node::NodeId> node;
  std::string typed;
  bool focused = false;
  std::optional<dori_ui::node::NodeId> status;
  std::string said;
  bool first_build = false;
};

Kept kept_of(dori_ui::ui::Ui& ui, dori_ui::node::NodeId root) {
  Kept field;
  // True while the host still shows the skeleton or a failure label, so the first page after a
  // failed load also counts as a first build.
  field.first_build = ui.lookup_all(root, ".coins-page").empty();
  if (const auto status = ui.lookup_all(root, ".coins-status"); !status.empty()) {
    field.status = status.front();
    field.said = ui.text(status.front());
  }
  const auto block = ui.lookup_all(root, ".coins-code");
  // The block exists only when the page offers a code. Without it the lookup stays empty and the
  // field's values keep their defaults.
  const auto found = block.empty() ? block : ui.lookup_all(block.front(), "TextField");
  if (found.empty()) return field;
  field.node = found.front();
  field.typed = ui.text(found.front());
  const std::optional<std::size_t> window = ui.window_of(found.front());
  field.focused = window && ui.focused_node(*window) == found.front();
  return field;
}

// A rebuild keeps the status line's last outcome (a paid order reloads the
// page right after saying so), what was typed and not applied yet, and the
// focus; the first build focuses the field.
void carry_over(dori_ui::ui::Ui& ui, const Kept& before, const Kept& after) {
  if (after.status && !before.said.empty()) ui.set_text(*after.status, before.said);
  if (!after.node) return;
  const dori_ui::node::Node* n = ui.node(*after.node);
  // A disabled field gets neither the old text nor the focus.
  if (!n || n->disabled) return;
  // Old text goes only into an empty field, so a value the rebuilt page has already put there
  // wins.
  if (!before.typed.empty() && ui.text(*after.node).empty()) ui.set_input_text(*after.node, before.typed);
  if (before.first_build || before.focused) ui.focus(*after.node);
}

}  // namespace

bool rewards_offered(const social_store::StoreState& store, const dori_core::Env& env) {
  const auto& context = store.context();
  // Tour mode needs neither a token nor a server address; otherwise both must be present.
  return social_store::tour_mode(context) ||
         (context.token->get() && dori_core::network::server_url(env.data_dir).has_value());
}

// Runs the requests in sequence and returns the message of the first that fails, so a failed
// wallet or rewards request also discards a catalogue that did arrive.
LoadResult load_work(social_store::StoreState& store, const dori_core::Env& env) {
  auto catalog = social_store::fetch_catalog(store);
  if (!catalog) return catalog.error().message;
  auto wallet = dori_net::social::api::get(store, "/v1/store/wallet");
  if (!wallet) return wallet.error().message;
  // The page reads its balance from the store and not from this result, so the wallet has to be
  // applied before the page is built.
  if (auto applied = social_store::apply_wallet(store, std::move(*wallet)); !applied) return applied.error().message;
  (void)dori_core::data::cape_library::entries(env);

  // Missing rewards are a valid result here: the page then shows its sign-in line in place of the
  // free coins.
  if (!rewards_offered(store, env)) return Loaded{std::move(*catalog), std::nullopt};
  auto rewards = dori_net::social::api::get(store, "/v1/rewards");
  if (!rewards) return rewards.error().message;
  return Loaded{std::move(*catalog),
                social_store::apply_balance(store, social_store::rewards_in_range(store, std::move(*rewards)))};
}

void load(dori_ui::ui::Ui& ui, dori_ui::node::NodeId host) {
  const app::AppPtr app = app::app();
  // The shared pointer is captured by the work below, which keeps the store alive until the
  // requests are done.
  const std::shared_ptr<social_store::StoreState> store = app->net() ? app->net()->store : nullptr;
  widgets::background(
      ui,
      [store, env = app->env()]() -> LoadResult {
        if (!store) return std::string("Couldn't reach the Dori server");
        return load_work(*store, env);
      },
      [host](dori_ui::ui::Ui& u, LoadResult result) {
        // The player may have left the page while the requests ran, in which case the result is
        // dropped.
        if (!u.live(host)) return;
        if (auto* failure = std::get_if<std::string>(&result)) {
          u.replace_children(host, {widgets::text_label(u, "empty-state", *failure, true)});
          return;
        }
        auto& loaded = std::get<Loaded>(result);
        // Must be read before the swap below, while the old nodes are still under the host.
        const Kept before = kept_of(u, host);
        const dori_ui::node::NodeId built = page(u, loaded.catalog, loaded.rewards, host);
        const Kept after = kept_of(u, built);
        shell::scroll_keeper::keep(u, host, built);
        // Comes after the swap, so that the focus goes to a field that is already in the host.
        carry_over(u, before, after);
      });
}

}  // namespace dori_launcher::screens::store::coins
