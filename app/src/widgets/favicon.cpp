/*
 * Pings servers, decodes the favicon text they return and puts the pictures on image nodes.
 * load_favicon works from a thread_local record per host and port: a known picture is shown at
 * once, a recent miss keeps the placeholder, and nodes asking for a key whose ping is in flight
 * join its waiting list. Otherwise a background job runs server_status, and arrived files the
 * result and updates the nodes still alive. Decoding goes through a second cache, keyed by digest
 * and guarded by a mutex, because pings run on several threads.
 */
#include "dori/launcher/widgets/favicon.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/clock.hpp"
#include "dori/core/download/download.hpp"
#include "dori/immortal.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/lru_bytes.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {

namespace {

using dori_ui::image::Image;
using dori_ui::node::NodeId;

// The pictures decoded lately by the SHA-256 of their bytes, up to
// kRememberedFaviconBytes, the least recently seen out; shared by every
// pinging thread.
struct Decoded {
  std::mutex mutex;
  dori::LruBytes<std::string, Image> pictures{kRememberedFaviconBytes};

  std::optional<Image> find(const std::string& digest) {
    const std::lock_guard lock(mutex);
    // The pointer leads into the cache, where a later insert on another thread may evict the
    // entry, so the picture is copied out while the lock is held.
    const Image* hit = pictures.find(digest);
    if (!hit) return std::nullopt;
    return *hit;
  }
  // Once per digest, when two threads decoded the same picture at once.
  void add(std::string digest, const Image& picture) {
    std::vector<Image> dropped;  // let go after the lock
    const std::lock_guard lock(mutex);
    if (pictures.contains(digest)) return;
    dropped = pictures.insert(std::move(digest), picture, picture.bytes());
  }
};

Decoded& decoded() {
  static dori::Immortal<Decoded> shared;
  return *shared;
}

// What `load_favicon` knows per key, on the UI thread: the pictures, since
// when a key has none, and the image nodes waiting for a ping in flight.
struct Favicons {
  std::unordered_map<std::string, Image> pictures;
  std::unordered_map<std::string, dori::clock::SteadyTime> missing;
  std::unordered_map<std::string, std::vector<NodeId>> waiting;
};

Favicons& favicons() {
  thread_local Favicons state;
  return state;
}

void arrived(dori_ui::ui::Ui& ui, const std::string& key, std::optional<Image> picture) {
  Favicons& f = favicons();
  std::vector<NodeId> nodes;
  // The list may be missing when forget_favicons ran during the ping; the result is recorded all
  // the same.
  if (const auto it = f.waiting.find(key); it != f.waiting.end()) {
    nodes = std::move(it->second);
    f.waiting.erase(it);
  }
  // A failed ping and a reply without a usable favicon both end here; waiting nodes keep the
  // placeholder they were given.
  if (!picture) {
    f.missing.insert_or_assign(key, dori::clock::steady_now());
    return;
  }
  f.pictures.insert_or_assign(key, *picture);
  for (const NodeId node : nodes) {
    if (ui.live(node)) ui.set_image(node, *picture);
  }
}

}  // namespace

std::optional<Image> favicon_picture(std::string_view base64) {
  if (base64.size() > kMaxFaviconText) return std::nullopt;
  const auto bytes = decode_base64(base64);
  if (!bytes) return std::nullopt;
  std::string digest =
      dori_core::download::sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  // Without a digest the picture is still decoded, just not looked up or remembered.
  if (!digest.empty()) {
    if (auto seen = decoded().find(digest)) return seen;
  }
  if (!dori_canvas::codec::declared_size(*bytes)) return std::nullopt;
  auto picture = dori_ui::image::decode(*bytes, kFaviconBound);
  if (picture && !digest.empty()) decoded().add(std::move(digest), *picture);
  return picture;
}

RememberedFavicons remembered_favicons() {
  Decoded& d = decoded();
  const std::lock_guard lock(d.mutex);
  RememberedFavicons out;
  out.pictures = d.pictures.size();
  out.bytes = d.pictures.bytes();
  d.pictures.visit([&](const std::string& digest, const Image&) { out.key_bytes += digest.size(); });
  return out;
}

dori::Result<ServerStatus> server_status(std::string_view host, std::uint16_t port,
                                         const dori_net::net::pinger::PingOptions& options) {
  auto reply = dori_net::net::pinger::ping(host, port, options);
  if (!reply) return reply.error();
  ServerStatus status;
  if (reply->favicon) status.favicon = favicon_picture(*reply->favicon);
  status.reply = std::move(reply).value();
  status.reply.favicon.reset();
  return status;
}

std::string favicon_key(std::string_view host, std::int32_t port) {
  return std::string(host) + ":" + std::to_string(port);
}

// A port out of range falls back to the default, so 70000 pings kDefaultPort, while favicon_key
// keeps the number as given.
std::uint16_t favicon_port(std::int32_t port) {
  return port >= 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : dori_net::net::pinger::kDefaultPort;
}

void load_favicon(dori_ui::ui::Ui& ui, NodeId image, std::string_view host, std::int32_t port) {
  std::string key = favicon_key(host, port);
  Favicons& f = favicons();
  if (const auto found = f.pictures.find(key); found != f.pictures.end()) {
    ui.set_image(image, found->second);
    return;
  }
  ui.set_image(image, res::image("logo.png", kFaviconPlaceholder, kFaviconPlaceholder));
  if (const auto miss = f.missing.find(key); miss != f.missing.end()) {
    // Within kFaviconMissKept of a miss no new ping is sent; after that the record is dropped and
    // the key is tried again.
    if (dori::clock::steady_now() - miss->second < kFaviconMissKept) return;
    f.missing.erase(miss);
  }
  if (const auto flying = f.waiting.find(key); flying != f.waiting.end()) {
    std::erase_if(flying->second, [&ui](NodeId node) { return !ui.live(node); });
    flying->second.push_back(image);
    return;
  }
  background(
      ui,
      [host = std::string(host), port = favicon_port(port)]() -> std::optional<Image> {
        auto status = server_status(host, port);
        if (!status) return std::nullopt;
        return std::move(status->favicon);
      },
      [key](dori_ui::ui::Ui& u, std::optional<Image> picture) { arrived(u, key, std::move(picture)); });
  // The callback holds its own copy of key, so the original can be moved here. The entry marks the
  // ping as in flight until arrived erases it.
  f.waiting.emplace(std::move(key), std::vector<NodeId>{image});
}

// Clears the calling thread's record only; the shared digest cache stays, so a picture still held
// there need not be decoded again.
void forget_favicons() { favicons() = {}; }

}  // namespace dori_launcher::widgets
