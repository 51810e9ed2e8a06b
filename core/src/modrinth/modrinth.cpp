/*
 * Asks the Modrinth API for projects, team members and versions, and hands the replies to the
 * record readers. Each call builds an address from encoded pieces, sends it through the shared
 * request function and parses the text that returns. Lookups of a single project or of a version
 * by hash reduce every failure to no value, while the list calls pass the error on.
 */
#include "dori/core/modrinth/modrinth.hpp"

#include <algorithm>

#include "dori/core/launch/supported_versions.hpp"

namespace dori_core::modrinth {

namespace {

// The loader to ask for: Fabric on a legacy game version is served by Ornithe.
std::string chosen_loader(const std::optional<std::string>& game_version, std::string_view project_type,
                          std::string_view loader) {
  // Only a "mod" lookup with a game version can be switched: "fabric" on a legacy version becomes
  // "ornithe". A version that the table doesn't know stays "fabric", and so does a modpack lookup.
  if (project_type == "mod" && game_version && loader == "fabric") {
    auto row = dori_core::launch::SupportedVersion::lookup(*game_version);
    return row && row->legacy ? "ornithe" : "fabric";
  }
  return std::string(loader);
}

// A one-string JSON array, the text put in unescaped, then form-encoded.
std::string one_item_list(std::string_view item) { return form_encode("[\"" + std::string(item) + "\"]"); }

}  // namespace

// A failed connection, an error status and an unreadable reply all look the same to the caller, so
// an empty result does not prove that the project is absent.
std::optional<Project> get_project(std::string_view id_or_slug) {
  auto body = request(base_address() + "/project/" + form_encode(id_or_slug));
  if (!body) return std::nullopt;
  auto project = read_project(*body);
  if (!project) return std::nullopt;
  return std::move(*project);
}

dori::Result<std::vector<TeamMember>> project_members(std::string_view project_id) {
  auto body = request(base_address() + "/project/" + form_encode(project_id) + "/members");
  if (!body) return body.error();
  auto reply = parse_reply(*body);
  if (!reply) return reply.error();
  if (!reply->is_array()) return dori::Error("the members reply is no array");
  const auto text = [](const Json& object, const char* key) -> std::optional<std::string> {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
  };
  std::vector<TeamMember> members;
  // One member is added for each element, even a malformed one, so the result is as long as the
  // reply. An element that is not an object gives a member with neither role nor username set
  // here.
  for (const Json& element : *reply) {
    TeamMember member;
    if (element.is_object()) {
      member.role = text(element, "role");
      if (const auto user = element.find("user"); user != element.end() && user->is_object()) {
        member.username = text(*user, "username");
      }
    }
    members.push_back(std::move(member));
  }
  return members;
}

std::optional<ProjectVersion> version_by_hash(std::string_view sha1) {
  auto version = fetch_version(base_address() + "/version_file/" + form_encode(sha1) + "?algorithm=sha1");
  if (!version) return std::nullopt;
  return std::move(*version);
}

dori::Result<ProjectVersion> fetch_version(const std::string& url) {
  auto body = request(url);
  if (!body) return body.error();
  return read_version(*body);
}

// Mods and modpacks are narrowed by loader and game version, datapacks by game version alone, and
// other types by neither.
dori::Result<std::vector<ProjectVersion>> project_versions(std::string_view id_or_slug,
                                                            const std::optional<std::string>& game_version,
                                                            std::string_view project_type, std::string_view loader) {
  const std::string wanted_loader = chosen_loader(game_version, project_type, loader);
  const bool by_loader = project_type == "mod" || project_type == "modpack";
  const bool by_game_version = by_loader || project_type == "datapack";

  std::vector<std::string> params;
  if (by_game_version && game_version) params.push_back("game_versions=" + one_item_list(*game_version));
  if (by_loader) params.push_back("loaders=" + one_item_list(wanted_loader));
  std::string url = base_address() + "/project/" + form_encode(id_or_slug) + "/version";
  // For a mod on 1.20.1 with loader "fabric" left as is, this appends
  // ?game_versions=%5B%221.20.1%22%5D&loaders=%5B%22fabric%22%5D to the address.
  for (std::size_t i = 0; i < params.size(); ++i) url += (i == 0 ? "?" : "&") + params[i];

  auto body = request(url);
  if (!body) return body.error();
  auto versions = read_versions(*body);
  if (!versions || !by_loader) return versions;
  // The loader is checked again on the reply, against the name actually asked for, so after a
  // switch to "ornithe" a version listing only "fabric" is dropped. A version with no loader list
  // is kept.
  std::erase_if(*versions, [&](const ProjectVersion& v) {
    return v.loaders && std::find(v.loaders->begin(), v.loaders->end(), wanted_loader) == v.loaders->end();
  });
  return versions;
}

}  // namespace dori_core::modrinth
