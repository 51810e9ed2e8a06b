#pragma once
// The re-entrancy guard of a frame state: a frame that finds the state in
// use is skipped.

namespace dori_ui::skin3d {

class InUse {
 public:
  explicit InUse(bool& flag) : flag_(flag), taken_(!flag) {
    if (taken_) flag_ = true;
  }
  ~InUse() {
    if (taken_) flag_ = false;
  }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;
  // False when the state was in use already.
  explicit operator bool() const { return taken_; }

 private:
  bool& flag_;
  bool taken_;
};

}  // namespace dori_ui::skin3d
