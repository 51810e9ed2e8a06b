/*
 * Fetches the store catalog in the background and announces a sale found in it. The result comes
 * back to a callback that puts the strip on Home, if that page is showing, and then passes the
 * catalog on towards the sale page. An active sale waits there for the shell to clear; otherwise
 * the page is called at once.
 */
#include "dori/launcher/screens/store/sale/check.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "dori/launcher/screens/store/sale/banner.hpp"
#include "dori/launcher/screens/store/sale/page.hpp"
#include "dori/launcher/screens/store/sale/rules.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::sale {
namespace {

constexpr double kRetryMs = 3000;
constexpr std::uint32_t kAttempts = 40;  // about two minutes of waiting

// The flag is per thread, so the once-only rule holds among calls from the same thread.
bool& checked_this_run() {
  thread_local bool checked = false;
  return checked;
}

}  // namespace

void check(const app::AppPtr& app, dori_ui::ui::Ui& ui) {
  // The flag is set before anything can fail, so a missing store or a failed fetch also uses up
  // the check.
  if (std::exchange(checked_this_run(), true)) return;
  const std::shared_ptr<dori_net::social::store::StoreState> store = app->net() ? app->net()->store : nullptr;
  if (!store) return;
  widgets::background(
      ui,
      [store]() -> std::optional<dori_core::Json> {
        auto catalog = dori_net::social::store::fetch_catalog(*store);
        if (!catalog) return std::nullopt;
        return std::move(*catalog);
      },
      [](dori_ui::ui::Ui& u, std::optional<dori_core::Json> catalog) {
        if (!catalog) return;
        const std::optional<dori_core::Json> sale = current(*catalog);
        if (!sale) return;
        const app::AppPtr a = app::app();
        if (a->state().borrow()->page == "home") banner(a, u, *sale, Mode::Announce);
        open_when_clear(u, std::move(*catalog), 0);
      });
}

void open_when_clear(dori_ui::ui::Ui& ui, dori_core::Json catalog, std::uint32_t attempt) {
  const std::optional<dori_core::Json> sale = current(catalog);
  // Only an active sale waits; the page's guards refuse anything else.
  if (!sale || !announced_active(*sale)) {
    page(app::app(), ui, catalog);
    return;
  }
  // Attempts already made come off the limit: 38 leaves 2. From 40 on it is 0, since the unsigned
  // subtraction would otherwise wrap.
  app::when_shell_clear(
      ui, [catalog = std::move(catalog)](dori_ui::ui::Ui& u) { page(app::app(), u, catalog); },
      attempt >= kAttempts ? 0 : kAttempts - attempt, kRetryMs);
}

namespace detail {
void forget_check_run() { checked_this_run() = false; }
}  // namespace detail

}  // namespace dori_launcher::screens::store::sale
