#pragma once

#include "dori/unique_fd.hpp"

namespace dori_system {
using UniqueFd = dori::UniqueFd;
}  // namespace dori_system
