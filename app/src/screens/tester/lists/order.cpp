// The status orderings of the service's lists: store entries released or
// testing first, report groups with the most open reports first. Each is a
// strict comes-before test for a stable sort.

#include <algorithm>
#include <string>

#include "dori/launcher/screens/news/bug_reports.hpp"
#include "dori/launcher/screens/tester/lists.hpp"
#include "dori/launcher/widgets/small.hpp"

namespace dori_launcher::screens::tester::lists {
namespace {

std::string status_of(const Json& entry) { return widgets::json_string_or(entry, "status", "testing"); }

// By name, byte by byte; `rank` decides first.
template <class Rank>
bool ranked(const Json& a, const Json& b, Rank rank) {
  const int ra = rank(status_of(a));
  const int rb = rank(status_of(b));
  if (ra != rb) return ra < rb;
  return widgets::json_string_or(a, "name", "") < widgets::json_string_or(b, "name", "");
}

std::size_t open_count(const Json& group) {
  if (!group.is_array()) return 0;
  return static_cast<std::size_t>(std::count_if(group.begin(), group.end(), news::bug_reports::is_open));
}

}  // namespace

bool released_first(const Json& a, const Json& b) {
  return ranked(a, b, [](const std::string& s) { return s == "released" ? 0 : 1; });
}

bool testing_first(const Json& a, const Json& b) {
  return ranked(a, b, [](const std::string& s) {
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
