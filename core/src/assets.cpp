/*
 * Turns the asset index named in a version's JSON into a list of hashed files, and fetches those
 * files into a folder tree laid out by hash. asset_index downloads the index document, parses it
 * and walks its members through next_asset_object; the resulting list is what download_assets
 * takes. Both stages keep their files under the same gamedata/assets folder.
 */
#include "dori/core/assets.hpp"

#include "dori/core/download.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files.hpp"
#include "dori/core/json.hpp"
#include "dori/core/libraries.hpp"
#include "dori/core/log.hpp"
#include "game_files.hpp"

namespace dori_core::launch {

namespace fs = std::filesystem;
using detail::member;
using detail::text_member;

namespace {

fs::path assets_dir(const Env& env) { return env.game_data_dir / "gamedata" / "assets"; }

dori::Result<Json> read_json(const fs::path& path) {
  auto text = files::read_file(path);
  if (!text) return text.error();
  try {
    return Json::parse(*text);
  } catch (const Json::exception& e) {
    return dori::Error("Couldn't parse " + path.string() + ": " + e.what());
  }
}

}  // namespace

dori::Result<std::vector<AssetObject>> asset_index(const Env& env, const Json& version_json) {
  const Json* index = member(version_json, "assetIndex");
  const std::string* id = text_member(index, "id");
  if (!id) return dori::Error("no asset index");
  // The id becomes a file name below, so it has to pass as a plain name before it joins the path.
  if (!detail::is_plain_name(*id)) return dori::Error("bad asset index id " + detail::clip(*id));
  const fs::path file = assets_dir(env) / "indexes" / (*id + ".json");
  const std::string* url = text_member(index, "url");
  if (!url) return dori::Error("no asset index url");
  const std::string* sha1 = text_member(index, "sha1");
  // A missing size goes on as -1 and a missing hash as no value; neither ends the call here,
  // unlike a missing id or url.
  const std::int64_t size = detail::int64_of(member(index, "size")).value_or(-1);
  if (auto st = download::download_verified(env, *url, file, sha1 ? std::optional<std::string>(*sha1) : std::nullopt,
                                            size);
      !st) {
    return st.error();
  }

  auto parsed = read_json(file);
  if (!parsed) return parsed.error();
  const Json* objects = member(*parsed, "objects");
  if (objects == nullptr || !objects->is_object()) return dori::Error("empty asset index");
  std::vector<AssetObject> out;
  std::size_t cursor = 0;
  while (auto object = next_asset_object(*objects, cursor)) out.push_back(std::move(*object));
  return out;
}

// Resumes at cursor and moves it past each member before judging it, so the next call goes on
// behind the last one looked at. Start with cursor at 0 and keep the object unchanged between
// calls. Members without a hash or a usable size are passed over silently, those with a malformed
// hash with a warning.
std::optional<AssetObject> next_asset_object(const Json& objects, std::size_t& cursor) {
  if (!objects.is_object()) return std::nullopt;
  // An ordered object is a vector of members underneath.
  const auto& members = static_cast<const Json::object_t::Container&>(objects.get_ref<const Json::object_t&>());
  while (cursor < members.size()) {
    const auto& [name, value] = members[cursor++];
    const std::string* hash = text_member(&value, "hash");
    const auto size = detail::int64_of(member(value, "size"));
    if (!hash || !size) continue;
    if (!detail::is_sha1_hex(*hash)) {
      log_warn("[launch] asset " + detail::clip(name) + " left out: its hash is not a SHA-1");
      continue;
    }
    return AssetObject{*hash, *size};
  }
  return std::nullopt;
}

dori::Status download_assets(const Env& env, const std::vector<AssetObject>& objects, DownloadProgress& progress) {
  const fs::path root = assets_dir(env) / "objects";
  const std::string base = endpoints::current().assets;
  const download::Progress report = [&progress](std::uint64_t bytes) { progress.add(bytes); };
  return download::run_workers(objects.size(), [&](std::size_t i) -> dori::Status {
    const AssetObject& object = objects[i];
    // Checked again because the list is the caller's; the hash goes into both the URL and the
    // path.
    if (!detail::is_sha1_hex(object.hash)) return dori::Error("bad asset hash " + detail::clip(object.hash));
    const std::string prefix = object.hash.substr(0, 2);
    // A hash starting with "ab" is fetched from {base}/ab/{hash} and stored as objects/ab/{hash}.
    return download::download_verified(env, base + "/" + prefix + "/" + object.hash, root / prefix / object.hash,
                                       object.hash, object.size, report);
  });
}

}  // namespace dori_core::launch
