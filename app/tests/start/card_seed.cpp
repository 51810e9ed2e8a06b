// Card stills in this binary are drawn from a fixed seed, so that pages
// with aura cards paint the same in every run and test order (the stills
// are kept for the whole process).

#include "dori/ui/effects/aura.hpp"

namespace {

[[maybe_unused]] const bool g_card_seed_fixed = [] {
  dori_ui::effects::fix_card_seed_for_tests(7);
  return true;
}();

}  // namespace
