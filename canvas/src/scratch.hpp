#pragma once
// Working storage that drawing reuses from call to call on one thread, so a
// warm frame allocates nothing: a borrowed vector starts empty, keeps its
// memory when given back, and gives it up once a use grew it past
// kKeepBytes (a window-sized blur is not kept for ever). A borrow
// while the vector is already lent (a call inside itself) gets a vector of
// its own instead. Each thread's slots are listed, so an idle window can
// give back what they keep (`dori/canvas/scratch.hpp`).

#include <cstddef>
#include <vector>

#include "dori/canvas/scratch.hpp"

namespace dori_canvas::scratch {

inline constexpr std::size_t kKeepBytes = 1 << 20;

// A slot in its thread's list, from its first use to the thread's end.
class Listed {
 public:
  Listed(const Listed&) = delete;
  Listed& operator=(const Listed&) = delete;

  // The thread's first listed slot.
  static Listed*& first() {
    thread_local Listed* head = nullptr;
    return head;
  }
  Listed* next() const { return next_; }
  virtual std::size_t kept_bytes() const = 0;
  // Frees the kept storage unless the slot is lent now.
  virtual void let_go() = 0;

 protected:
  Listed() : next_(first()) { first() = this; }
  ~Listed() {
    for (Listed** at = &first(); *at != nullptr; at = &(*at)->next_) {
      if (*at == this) {
        *at = next_;
        break;
      }
    }
  }

 private:
  Listed* next_;
};

template <class T>
struct Slot final : Listed {
  std::vector<T> items;
  bool lent = false;

  std::size_t kept_bytes() const override { return items.capacity() * sizeof(T); }
  void let_go() override {
    if (!lent) std::vector<T>().swap(items);
  }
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
