#pragma once
// A value of the UI thread that is borrowed, never held: any number of
// shared borrows, or one mutable borrow. A conflicting borrow is a program
// error (a Fault): it means a borrow was kept across a call that reached
// the same value again.

#include <cstdint>

#include "dori/launcher/common/fault.hpp"

namespace dori_launcher::app {

template <class T>
class BorrowCell {
 public:
  BorrowCell() = default;
  explicit BorrowCell(T value) : value_(std::move(value)) {}
  BorrowCell(const BorrowCell&) = delete;
  BorrowCell& operator=(const BorrowCell&) = delete;

  class Ref {
   public:
    const T& operator*() const { return cell_->value_; }
    const T* operator->() const { return &cell_->value_; }
    ~Ref() { --cell_->shared_; }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

   private:
    friend class BorrowCell;
    explicit Ref(const BorrowCell& cell) : cell_(&cell) { ++cell_->shared_; }
    const BorrowCell* cell_;
  };

  class RefMut {
   public:
    T& operator*() const { return cell_->value_; }
    T* operator->() const { return &cell_->value_; }
    ~RefMut() { cell_->mutable_ = false; }
    RefMut(const RefMut&) = delete;
    RefMut& operator=(const RefMut&) = delete;

   private:
    friend class BorrowCell;
    explicit RefMut(BorrowCell& cell) : cell_(&cell) { cell_->mutable_ = true; }
    BorrowCell* cell_;
  };

  Ref borrow() const {
    if (mutable_) throw Fault("already mutably borrowed");
    return Ref(*this);
  }
  RefMut borrow_mut() {
    if (mutable_ || shared_ > 0) throw Fault("already borrowed");
    return RefMut(*this);
  }
  bool borrowed_mutably() const { return mutable_; }

 private:
  T value_{};
  mutable std::uint32_t shared_ = 0;
  bool mutable_ = false;
};

}  // namespace dori_launcher::app
