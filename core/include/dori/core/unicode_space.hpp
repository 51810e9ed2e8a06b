#pragma once
// The white-space helpers live in the base library; core code names them
// under its own namespace.

#include "dori/unicode_space.hpp"

namespace dori_core {
namespace unicode_space = dori::unicode_space;
}
