/*
 * Sums durations per thread, ignoring zero and negative ones, until the total is taken, which sets
 * it back to zero.
 */
#include "dori/ui/paint/step_work.hpp"

#include <utility>

namespace dori_ui::paint {
namespace {

thread_local std::chrono::nanoseconds t_work{0};

}  // namespace

void add_step_work(std::chrono::nanoseconds work) {
  if (work > std::chrono::nanoseconds{0}) t_work += work;
}

std::chrono::nanoseconds take_step_work() { return std::exchange(t_work, std::chrono::nanoseconds{0}); }

}  // namespace dori_ui::paint
