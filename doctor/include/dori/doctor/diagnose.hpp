#pragma once
// The doctor's check of one profile as it is, before a start or on demand.

#include "dori/core/instance/instance.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/result.hpp"

namespace dori_doctor {

struct Context;

// Inventory, history, the per-mod-file checks, fitting versions and the
// assembly; fails only when the inventory fails.
dori::Result<diagnosis::Diagnosis> diagnose(const Context& context, const dori_core::instance::Instance& profile);

}  // namespace dori_doctor
