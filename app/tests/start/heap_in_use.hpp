#pragma once
// The start tests' name of the heap count.

#include "dori/testsupport/heap_in_use.hpp"

namespace dori_launcher::testing {

using dori::testsupport::heap_in_use;

}  // namespace dori_launcher::testing
