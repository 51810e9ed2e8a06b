#include "dori/launcher/screens/social/on_its_way.hpp"

#include <algorithm>
#include <cstdint>
#include <map>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::social::on_its_way {

namespace {

// Each request on its way, with the serial of the UI that sent it.
thread_local std::map<Request, std::uint64_t> t_sent;

}  // namespace

bool begin(const dori_ui::ui::Ui& ui, const Request& request) {
  const auto [it, added] = t_sent.try_emplace(request, ui.serial());
  if (added || it->second != ui.serial()) {
    it->second = ui.serial();  // an older UI's answer can reach no page of this one
    return true;
  }
  return false;
}

void end(const dori_ui::ui::Ui& ui, const Request& request) {
  if (const auto it = t_sent.find(request); it != t_sent.end() && it->second == ui.serial()) t_sent.erase(it);
}

bool sent(const dori_ui::ui::Ui& ui, const Request& request) {
  const auto it = t_sent.find(request);
  return it != t_sent.end() && it->second == ui.serial();
}

bool any(const dori_ui::ui::Ui& ui) {
  return std::any_of(t_sent.begin(), t_sent.end(), [&](const auto& sent) { return sent.second == ui.serial(); });
}

}  // namespace dori_launcher::screens::social::on_its_way
