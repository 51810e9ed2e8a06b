#pragma once
// Catalogue versions that let two mods that refuse each other work together:
// a "breaks:"/"conflicts:" issue gets fixes that update or downgrade one of
// them. Answers are cached per profile state in the context; candidate jars
// are kept under cache/doctor-versions/{sha1}/.

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dori/core/modinfo/modinfo.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/result.hpp"

namespace dori_doctor {
struct Context;
struct Inventory;
}  // namespace dori_doctor

namespace dori_doctor::compat {

// Key "{fingerprint}|{refusing id}|{other id}" to the fixes found (possibly
// none). Shared by every copy of a context; never shrinks.
class VersionFixCache {
 public:
  std::optional<std::vector<diagnosis::Fix>> find(const std::string& key) const;
  void store(const std::string& key, std::vector<diagnosis::Fix> fixes);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::vector<diagnosis::Fix>> entries_;
};

// The same issues in the same order; some "breaks:"/"conflicts:" issues get
// a new explanation and new first fixes. Catalogue failures are logged and
// leave the issue as it was.
std::vector<diagnosis::Issue> resolve_relations(const Context& context, const Inventory& inventory,
                                                std::vector<diagnosis::Issue> issues);

struct FittingVersion {
  std::string version_id;              // the catalogue version's id
  dori_core::modinfo::ModInfoPtr mod;  // its jar's record
};

// A later (`newer`) or earlier catalogue version of the mod that works with
// the profile; nothing when none does within the search budget.
dori::Result<std::optional<FittingVersion>> find_fitting_version(const Context& context, const Inventory& inventory,
                                                                 const dori_core::modinfo::ModInfo& mod, bool newer);

}  // namespace dori_doctor::compat
