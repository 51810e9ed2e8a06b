#pragma once
// Working storage that drawing reuses from call to call on one thread, so a
// warm frame allocates nothing: a borrowed vector starts empty, keeps its
// memory when given back, and gives it up once a use grew it past
// kKeepBytes (a window-sized blur is not kept for ever). A borrow
// while the vector is already lent (a call inside itself) gets a vector of
// its own instead.

#include <cstddef>
#include <vector>

namespace dori_canvas::scratch {

inline constexpr std::size_t kKeepBytes = 1 << 20;

template <class T>
struct Slot {
  std::vector<T> items;
  bool lent = false;
};

template <class T>
class Lease {
 public:
  explicit Lease(Slot<T>& slot) : slot_(slot.lent ? nullptr : &slot) {
    if (slot_ != nullptr) {
      slot_->lent = true;
      slot_->items.clear();
    }
  }
  ~Lease() {
    if (slot_ == nullptr) return;
    if (slot_->items.capacity() * sizeof(T) > kKeepBytes) {
      std::vector<T>().swap(slot_->items);
    } else {
      slot_->items.clear();
    }
    slot_->lent = false;
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  std::vector<T>& operator*() { return slot_ != nullptr ? slot_->items : own_; }
  std::vector<T>* operator->() { return &**this; }

 private:
  Slot<T>* slot_;
  std::vector<T> own_;
};

}  // namespace dori_canvas::scratch
