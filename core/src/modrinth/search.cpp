/*
 * Talks to the Modrinth API and judges whether one of its versions suits what is installed. The
 * lookups build a URL from base_address() with form-encoded values and hand the reply to a reader.
 * Errors go back to the caller unchanged, except in get_version, which turns them into an empty
 * optional. Search hits are read strictly through the field table below, while total_hits is read
 * leniently with a fallback. No state is kept between calls.
 */
#include "dori/core/modrinth/search.hpp"

#include <algorithm>

#include "dori/core/modrinth/modrinth.hpp"
#include "dori/core/strict_json.hpp"

namespace dori_core::strict_json {

using modrinth::SearchHit;

template <>
struct Record<SearchHit> {
  static constexpr std::string_view kExpected = "struct SearchHit";
  static const auto& fields() {
    // The table is static, so the reference returned by fields() stays valid after the call. Each
    // entry ties a JSON key to the member that receives it.
    static constexpr std::array table{field<&SearchHit::project_id>("project_id"),
                                      field<&SearchHit::slug>("slug"),
                                      field<&SearchHit::title>("title"),
                                      field<&SearchHit::description>("description"),
                                      field<&SearchHit::author>("author"),
                                      field<&SearchHit::icon_url>("icon_url"),
                                      field<&SearchHit::downloads>("downloads"),
                                      field<&SearchHit::project_type>("project_type"),
                                      field<&SearchHit::display_categories>("display_categories")};
    return table;
  }
};

}  // namespace dori_core::strict_json

namespace dori_core::modrinth {

namespace {

// Bounds the ids put into one URL by get_projects: 250 ids go out as requests of 100, 100 and 50.
constexpr std::size_t kProjectsPerRequest = 100;

// One line without indentation. Invalid UTF-8 is replaced on output, where the default handler
// would throw.
std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Groups in the outer array must all match. For "mod" and 1.21 the result is
// [["project_type:mod"],["versions:1.21"],["categories:fabric"]]; a "datapack" gets no loader
// group, and a type such as "shader" gets the first group alone.
std::string facets(std::string_view project_type, const std::optional<std::string>& game_version) {
  const bool by_loader = project_type == "mod" || project_type == "modpack";
  Json groups = Json::array();
  groups.push_back(Json::array({"project_type:" + std::string(project_type)}));
  if (game_version && (by_loader || project_type == "datapack")) {
    groups.push_back(Json::array({"versions:" + *game_version}));
  }
  if (by_loader) groups.push_back(Json::array({"categories:fabric"}));
  return compact(groups);
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

dori::Result<SearchResults> search(std::string_view query, std::string_view project_type,
                                   const std::optional<std::string>& game_version, std::string_view index,
                                   std::uint64_t offset, std::uint64_t limit) {
  const std::string url = base_address() + "/search?query=" + form_encode(query) +
                          "&facets=" + form_encode(facets(project_type, game_version)) +
                          "&index=" + form_encode(index) + "&offset=" + std::to_string(offset) +
                          "&limit=" + std::to_string(limit);
  auto body = request(url);
  if (!body) return body.error();
  auto reply = parse_reply(*body);
  if (!reply) return reply.error();

  // A reply without "hits" passes null on, so the strict reader alone decides how such a reply is
  // judged.
  Json hits_value = nullptr;
  if (reply->is_object() && reply->contains("hits")) hits_value = (*reply)["hits"];
  auto hits = strict_json::read_value<std::vector<SearchHit>>(hits_value);
  if (!hits) return hits.error();

  SearchResults out;
  out.hits = std::move(*hits);
  // The fallback total is the size of this page. It is counted from out.hits because *hits has
  // just been moved from.
  out.total_hits = static_cast<std::int64_t>(out.hits.size());
  if (reply->is_object() && reply->contains("total_hits")) {
    const Json& total = (*reply)["total_hits"];
    // An unsigned total above INT64_MAX has no int64_t value, so it is ignored and the page size
    // stays. A string or a fraction is ignored the same way.
    if (total.is_number_integer() && (total.is_number_unsigned() ? total.get<std::uint64_t>() <= INT64_MAX : true)) {
      out.total_hits = total.get<std::int64_t>();
    }
  }
  return out;
}

// A failed fetch and an unknown id look alike to the caller, as the error is dropped.
std::optional<ProjectVersion> get_version(std::string_view version_id) {
  auto version = fetch_version(base_address() + "/version/" + form_encode(version_id));
  if (!version) return std::nullopt;
  return std::move(*version);
}

// Chunks are fetched one after another and appended in that order. One failing chunk discards what
// was gathered before it, and an empty id list returns an empty vector without a request.
dori::Result<std::vector<Project>> get_projects(const std::vector<std::string>& ids) {
  std::vector<Project> out;
  for (std::size_t start = 0; start < ids.size(); start += kProjectsPerRequest) {
    const std::size_t end = std::min(ids.size(), start + kProjectsPerRequest);
    const Json chunk(std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                              ids.begin() + static_cast<std::ptrdiff_t>(end)));
    auto body = request(base_address() + "/projects?ids=" + form_encode(compact(chunk)));
    if (!body) return body.error();
    auto projects = read_projects(*body);
    if (!projects) return projects.error();
    std::move(projects->begin(), projects->end(), std::back_inserter(out));
  }
  return out;
}

dori::Result<std::unordered_map<std::string, ProjectVersion>> versions_by_hashes(
    const std::vector<std::string>& sha1_digests) {
  // Nothing to look up, so no request is sent.
  if (sha1_digests.empty()) return std::unordered_map<std::string, ProjectVersion>{};
  Json query = Json::object();
  query["hashes"] = sha1_digests;
  query["algorithm"] = "sha1";
  auto body = request(base_address() + "/version_files", compact(query));
  if (!body) return body.error();
  return read_versions_by_digest(*body);
}

// For the three types named first the answer is always yes. For others, installed loaders ["iris"]
// and a candidate with ["iris", "optifine"] fit if the game version is listed too.
bool version_fits(std::string_view project_type, std::string_view game_version,
                  const std::optional<ProjectVersion>& installed, const ProjectVersion& candidate) {
  if (project_type == "datapack" || project_type == "modpack" || project_type == "mod") return true;
  // A candidate that states no game versions never matches.
  const bool game_version_matches = candidate.game_versions && contains(*candidate.game_versions, game_version);
  // Without loaders to compare, the game version decides alone. This runs before the check for an
  // empty candidate list, so two empty lists still fall back to the game version.
  if (!installed || !installed->loaders || !candidate.loaders || installed->loaders->empty()) {
    return game_version_matches;
  }
  if (candidate.loaders->empty()) return false;
  const bool shares_loader = std::any_of(candidate.loaders->begin(), candidate.loaders->end(),
                                         [&](const std::string& l) { return contains(*installed->loaders, l); });
  return shares_loader && game_version_matches;
}

}  // namespace dori_core::modrinth
