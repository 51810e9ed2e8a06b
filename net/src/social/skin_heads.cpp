#include "dori/net/social/skin_heads.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include "dori/clock.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/gson.hpp"
#include "dori/net/core/hooks.hpp"

namespace dori_net::social::skin_heads {

namespace fs = std::filesystem;
using dori_core::Json;

namespace {

constexpr auto kFreshFor = std::chrono::hours(6);

std::optional<dori::clock::WallTime> modified_at(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  auto since_epoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return dori::clock::WallTime(std::chrono::duration_cast<dori::clock::WallTime::duration>(since_epoch));
}

void touch(const fs::path& path) {
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(dori::clock::wall_now().time_since_epoch());
  timespec now{};
  now.tv_sec = static_cast<time_t>(nanos.count() / 1'000'000'000);
  now.tv_nsec = static_cast<long>(nanos.count() % 1'000'000'000);
  const timespec times[2] = {now, now};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

bool is_2xx(std::uint16_t status) { return status >= 200 && status < 300; }

}  // namespace

struct HeadTable::State {
  mutable std::mutex mutex;
  std::map<std::string, SkinBytes> heads;
  std::vector<HeadListener> listeners;
};

HeadTable::HeadTable() : state_(std::make_shared<State>()) {}

SkinBytes HeadTable::get(const std::string& id) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->heads.find(id);
  return it == state_->heads.end() ? nullptr : it->second;
}

void HeadTable::enter(const std::string& id, SkinBytes png) {
  std::lock_guard lock(state_->mutex);
  state_->heads[id] = std::move(png);
}

void HeadTable::add_listener(HeadListener listener) {
  std::lock_guard lock(state_->mutex);
  state_->listeners.push_back(std::move(listener));
}

std::vector<HeadListener> HeadTable::listeners() const {
  std::lock_guard lock(state_->mutex);
  return state_->listeners;
}

bool is_plain_id(std::string_view id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::string player_id(std::string_view uuid) {
  std::string out;
  out.reserve(uuid.size());
  for (char c : uuid) {
    if (c == '-') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

fs::path head_path(const fs::path& data_dir, std::string_view id) {
  return data_dir / "cache" / "heads" / (std::string(id) + ".png");
}

std::optional<ProfileSkin> profile_skin_texture(std::string_view body) {
  Json profile;
  if (!dori_core::gson::parse_strict(body, profile) || !profile.is_object()) return std::nullopt;
  auto props = profile.find("properties");
  if (props == profile.end() || !props->is_array()) return std::nullopt;
  const Json* textures_prop = nullptr;
  for (const Json& prop : *props) {
    auto name = prop.is_object() ? prop.find("name") : prop.end();
    if (!prop.is_object() || name == prop.end() || !name->is_string()) return std::nullopt;
    if (name->get_ref<const std::string&>() == "textures") {
      textures_prop = &prop;
      break;
    }
  }
  if (!textures_prop) return std::nullopt;
  auto value = textures_prop->find("value");
  if (value == textures_prop->end() || !value->is_string()) return std::nullopt;
  auto decoded = dori_core::files::decode_base64(value->get_ref<const std::string&>());
  if (!decoded) return std::nullopt;
  Json textures;
  std::string_view text(reinterpret_cast<const char*>(decoded->data()), decoded->size());
  if (!dori_core::gson::parse_strict(text, textures) || !textures.is_object()) return std::nullopt;
  auto inner = textures.find("textures");
  if (inner == textures.end() || !inner->is_object()) return std::nullopt;
  auto skin = inner->find("SKIN");
  if (skin == inner->end() || !skin->is_object()) return std::nullopt;
  auto url = skin->find("url");
  if (url == skin->end() || !url->is_string()) return std::nullopt;
  ProfileSkin out;
  out.url = url->get<std::string>();
  auto metadata = skin->find("metadata");
  if (metadata != skin->end() && metadata->is_object()) {
    auto model = metadata->find("model");
    out.slim = model != metadata->end() && model->is_string() && model->get_ref<const std::string&>() == "slim";
  }
  return out;
}

std::optional<ProfileSkin> ask_profile(const dori_net::http::Agent& agent, std::string_view id) {
  auto req = dori_net::http::Request::get(dori_core::endpoints::current().session_server +
                                          "/session/minecraft/profile/" + std::string(id));
  req.time_limit = std::chrono::seconds(10);
  auto resp = dori_net::http::request(agent, std::move(req));
  if (!resp || resp->status != 200) return std::nullopt;
  return profile_skin_texture(dori_net::http::read_body_string(*resp));
}

std::optional<std::string> download_texture(const dori_net::http::Agent& agent, const std::string& url) {
  auto req = dori_net::http::Request::get(url);
  req.time_limit = std::chrono::seconds(15);
  auto resp = dori_net::http::request(agent, std::move(req));
  if (!resp || !is_2xx(resp->status)) return std::nullopt;
  return std::move(resp->body);
}

std::optional<std::string> fetch_skin(const HeadCache& cache, std::string_view id, bool force) {
  if (!is_plain_id(id)) return std::nullopt;
  const fs::path path = head_path(cache.data_dir, id);
  if (!force) {
    auto modified = modified_at(path);
    if (modified && dori::clock::wall_now() - *modified < kFreshFor) {
      if (auto bytes = dori_core::files::read_file(path)) return std::move(*bytes);
    }
  }
  auto skin = ask_profile(cache.agent, id);
  if (!skin) return std::nullopt;
  auto png = download_texture(cache.agent, skin->url);
  if (!png) return std::nullopt;
  if (!dori_core::files::write_atomic(path, *png)) return std::nullopt;
  return png;
}

void announce(HeadCache& cache, const std::string& id, std::string png) {
  auto shared = std::make_shared<const std::string>(std::move(png));
  cache.table.enter(id, shared);
  if (!cache.hooks) return;
  cache.hooks->run_later([table = cache.table, id, shared] {
    for (const auto& listener : table.listeners()) listener(id, shared);
  });
}

void store_skin(HeadCache& cache, std::string_view uuid, std::string png) {
  const std::string id = player_id(uuid);
  if (!is_plain_id(id)) return;
  const fs::path path = head_path(cache.data_dir, id);
  if (auto old = dori_core::files::read_file(path); old && *old == png) {
    touch(path);
    return;
  }
  static_cast<void>(dori_core::files::write_atomic(path, png));
  announce(cache, id, std::move(png));
}

}  // namespace dori_net::social::skin_heads
