/*
 * Diagnoses a profile from its inventory and history alone: no signature, cause or crash issues go
 * to assemble, so problems are keyed by issue id. A failed inventory is returned as the error.
 */
#include "dori/doctor/diagnose.hpp"

#include "dori/doctor/checks/mod_files.hpp"
#include "dori/doctor/compat/fitting.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/history/history.hpp"
#include "dori/doctor/inventory.hpp"

namespace dori_doctor {

dori::Result<diagnosis::Diagnosis> diagnose(const Context& context, const dori_core::instance::Instance& profile) {
  auto inv = inventory(*context.env, profile);
  if (!inv) return inv.error();
  const history::Data history = history::load(context, *profile.id);
  auto issues = compat::resolve_relations(context, *inv, checks::mod_files(context, *inv));
  return diagnosis::assemble(history, std::move(issues), std::nullopt, std::nullopt, {});
}

}  // namespace dori_doctor
