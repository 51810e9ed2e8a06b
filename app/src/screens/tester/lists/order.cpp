// The status orderings of the service's lists: store entries released or
// testing first, report groups with the most open reports first.

#include <algorithm>
#include <string>
#include <vector>

#include "dori/launcher/screens/news/bug_reports.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/widgets/small.hpp"

namespace dori_launcher::screens::tester::lists {
namespace {

std::string status_of(const Json& entry) { return widgets::json_string_or(entry, "status", "testing"); }

// The list's entries by `rank` of their status, then by name (bytes),
// stable: each entry's keys are read once, not at every comparison.
template <class Rank>
std::vector<Json> ranked(const Json& list, Rank rank) {
  struct Key {
    int rank;
    std::string name;
    const Json* entry;
  };
  std::vector<Key> keys;
  if (list.is_array()) {
    keys.reserve(list.size());
    for (const Json& entry : list) {
      keys.push_back({rank(status_of(entry)), widgets::json_string_or(entry, "name", ""), &entry});
    }
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.rank != b.rank ? a.rank < b.rank : a.name < b.name; });
  std::vector<Json> out;
  out.reserve(keys.size());
  for (const Key& key : keys) out.push_back(*key.entry);
  return out;
}

std::size_t open_count(const Json& group) {
  if (!group.is_array()) return 0;
  return static_cast<std::size_t>(std::count_if(group.begin(), group.end(), news::bug_reports::is_open));
}

}  // namespace

std::vector<Json> released_first(const Json& list) {
  return ranked(list, [](const std::string& s) { return s == "released" ? 0 : 1; });
}

std::vector<Json> testing_first(const Json& list) {
  return ranked(list, [](const std::string& s) {
    if (s == "testing") return 0;
    return s == "released" ? 1 : 2;
  });
}

bool open_reports_first(const Json& a, const Json& b) {
  const std::size_t oa = open_count(a);
  const std::size_t ob = open_count(b);
  if (oa != ob) return oa > ob;
  const std::size_t sa = a.is_array() ? a.size() : 0;
  const std::size_t sb = b.is_array() ? b.size() : 0;
  return sa > sb;
}

}  // namespace dori_launcher::screens::tester::lists
