#include "dori/launcher/screens/store/item_pages/sending.hpp"

#include <map>
#include <utility>
#include <vector>

#include "dori/launcher/widgets/background.hpp"
#include "dori/thread.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages::sending {

namespace {

// The holders of one request on its way. It belongs to the Ui that started
// it: a later Ui (whose pages the answer can't reach) starts its own.
struct Sent {
  std::uint64_t ui = 0;
  std::vector<Landed> holders;
};
using Key = std::pair<Request, std::string>;
thread_local std::map<Key, Sent> t_sent;

Sent* sent(const dori_ui::ui::Ui& ui, Request request, const std::string& id) {
  const auto it = t_sent.find(Key{request, id});
  return it != t_sent.end() && it->second.ui == ui.serial() ? &it->second : nullptr;
}

}  // namespace

bool on_its_way(const dori_ui::ui::Ui& ui, Request request, const std::string& id) {
  return sent(ui, request, id) != nullptr;
}

bool start(dori_ui::ui::Ui& ui, Request request, const std::string& id, PurchaseJob job, Landed done) {
  if (on_its_way(ui, request, id)) return false;
  widgets::background(
      ui,
      [job = std::move(job)]() -> std::optional<std::string> {
        // Every request answers, so the id is never held for good.
        if (!job) return std::string("Something went wrong");
        try {
          return job();
        } catch (...) {
          dori::thread::report_caught("dori_launcher::screens::store::item_pages::sending::start");
          return std::string("Something went wrong");
        }
      },
      [request, id, done = std::move(done)](dori_ui::ui::Ui& u, const std::optional<std::string>& failure) {
        std::vector<Landed> holders;
        if (Sent* mine = sent(u, request, id)) {
          holders = std::move(mine->holders);
          t_sent.erase(Key{request, id});
        }
        if (done) done(u, failure);
        for (const Landed& landed : holders) landed(u, failure);
      });
  // Never answered inside the call above: marked in time.
  t_sent[Key{request, id}] = Sent{ui.serial(), {}};
  return true;
}

bool hold(dori_ui::ui::Ui& ui, Request request, const std::string& id, dori_ui::node::NodeId button, Landed landed) {
  Sent* mine = sent(ui, request, id);
  if (!mine) return false;
  ui.set_disable(button, true);
  mine->holders.push_back(std::move(landed));
  return true;
}

}  // namespace dori_launcher::screens::store::item_pages::sending
