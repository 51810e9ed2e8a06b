#pragma once
// One visitor made of several lambdas, for std::visit over actions.

namespace dori_doctor {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace dori_doctor
