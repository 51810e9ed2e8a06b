/*
 * Keeps a per-thread list of nodes with show callbacks and reruns them when the worn state
 * changes. follow adds an entry; read_again drops the entries of dead nodes, starts a read through
 * the locker view and, once it reports a move, calls each live node's show. aura_look and
 * kill_fx_colour answer from what the locker view has kept.
 */
#include "dori/launcher/screens/store/worn_state.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "dori/launcher/screens/locker/view.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::worn_state {
namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

struct Follower {
  NodeId node;
  std::function<void(Ui&)> show;
};
// The followers of one Ui: another Ui's nodes are never taken for its own.
struct Followers {
  std::uint64_t ui = 0;
  std::vector<Follower> list;
};
thread_local Followers t_followers;

// A different serial replaces the whole list, so the previous Ui's followers are dropped here.
std::vector<Follower>& followers_of(const Ui& ui) {
  if (t_followers.ui != ui.serial()) t_followers = Followers{ui.serial(), {}};
  return t_followers.list;
}

void forget_gone(const Ui& ui) {
  std::erase_if(followers_of(ui), [&](const Follower& f) { return !ui.live(f.node); });
}

}  // namespace

void follow(Ui& ui, NodeId node, std::function<void(Ui&)> show) {
  followers_of(ui).push_back({node, std::move(show)});
}

void read_again(Ui& ui, NodeId page, std::function<void(Ui&)> first) {
  forget_gone(ui);
  // `first` runs only when nothing was known beforehand; it then replaces the followers' round,
  // whatever `moved` says.
  if (locker::view::worn_known()) first = {};
  locker::view::read_worn_for(ui, page, [first = std::move(first)](Ui& u, bool moved) {
    if (first) {
      first(u);
      return;
    }
    forget_gone(u);
    if (!moved) return;
    // A follower's show may follow anew.
    const std::vector<Follower> shown = followers_of(u);
    for (const Follower& f : shown) {
      // Checked again because an earlier show may have removed this node.
      if (u.live(f.node)) f.show(u);
    }
  });
}

dori_core::data::auras::AuraLook aura_look(std::string_view aura_id) {
  const auto& looks = locker::view::worn_kept().aura_looks;
  const auto saved = looks.find(aura_id);
  return saved == looks.end() ? dori_core::data::auras::AuraLook{} : saved->second;
}

std::uint32_t kill_fx_colour(std::string_view effect_id) {
  const auto& colours = locker::view::worn_kept().kill_colours;
  const auto saved = colours.find(effect_id);
  return saved == colours.end() ? 0 : saved->second;
}

}  // namespace dori_launcher::screens::store::worn_state
