#pragma once
// The content biases layouts have asked: a layout asks every child it
// places, and each answer walks the child's subtree. A bias depends on the
// node's subtree only, and whatever changes it (children, the managed flag,
// a style, a kind's own answer) asks for layout there, as the size cache
// needs too: a layout request forgets the answers of the node and of its
// ancestors.

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui::bias_memo {

// One thread's answers, for one Ui (by its serial) at a time.
class Memo {
 public:
  std::optional<std::uint8_t> find(std::uint64_t ui, node::NodeId id) {
    refresh(ui);
    if (id.index >= entries_.size()) return std::nullopt;
    const Entry& e = entries_[id.index];
    if (!e.known || e.generation != id.generation) return std::nullopt;
    return e.bias;
  }
  void keep(std::uint64_t ui, node::NodeId id, std::uint8_t bias) {
    refresh(ui);
    if (id.index >= entries_.size()) entries_.resize(id.index + 1);
    entries_[id.index] = {id.generation, bias, true};
  }
  void forget(std::uint64_t ui, node::NodeId id) {
    refresh(ui);
    if (id.index < entries_.size()) entries_[id.index].known = false;
  }

  // Moves on when a thread other than the last one asks for layout: the
  // other threads' answers are all forgotten.
  static inline std::atomic<std::uint64_t> epoch{0};

 private:
  struct Entry {
    std::uint32_t generation = 0;
    std::uint8_t bias = 0;
    bool known = false;
  };
  void refresh(std::uint64_t ui) {
    const std::uint64_t now = epoch.load(std::memory_order_relaxed);
    if (ui == owner_ && now == seen_) return;
    entries_.clear();
    owner_ = ui;
    seen_ = now;
  }
  std::uint64_t owner_ = 0;
  std::uint64_t seen_ = ~std::uint64_t{0};
  std::vector<Entry> entries_;
};

inline Memo& memo() {
  thread_local Memo m;
  return m;
}

// Forgets the node's answer; a first request from this thread since
// another's forgets every other thread's answers too.
inline void forget(std::uint64_t ui, node::NodeId id) {
  static std::atomic<const void*> last_thread{nullptr};
  thread_local const char token = 0;
  if (last_thread.load(std::memory_order_relaxed) != &token) {
    last_thread.store(&token, std::memory_order_relaxed);
    Memo::epoch.fetch_add(1, std::memory_order_relaxed);
  }
  memo().forget(ui, id);
}

}  // namespace dori_ui::ui::bias_memo
