/*
 * Stores two lists as JSON: the saved servers and the recent quick launches. Changes follow one
 * pattern: lock the file's path, load the list, alter it and save it whole. The first load of the
 * servers also creates their file, and what goes into it depends on the quick launches. Hosts and
 * ports pass through server::parse_address when loaded from the file or updated.
 */
#include "dori/core/settings/servers.hpp"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "dori/clock.hpp"
#include "dori/core/endpoints.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"
#include "dori/core/server.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/core/record_io.hpp"

namespace dori_core::settings {
namespace {

namespace fs = std::filesystem;

ssize_t real_getrandom(void* buffer, std::size_t length, unsigned flags) { return ::getrandom(buffer, length, flags); }

// Atomic because a test can swap the source while another thread is making an id.
std::atomic<detail::EntropyFn> g_entropy{&real_getrandom};

using ServerField = record_io::Field<SavedServer, std::optional<std::string>, std::string, std::int32_t>;
const ServerField kServerFields[] = {
    {"id", &SavedServer::id},     {"name", &SavedServer::name},
    {"host", &SavedServer::host}, {"port", &SavedServer::port},
    {"instanceId", &SavedServer::instance_id},
};

using QuickField = record_io::Field<QuickLaunch, std::optional<std::string>, std::int64_t>;
const QuickField kQuickFields[] = {
    {"instanceId", &QuickLaunch::instance_id},
    {"serverAddress", &QuickLaunch::server_address},
    {"lastLaunchedEpochMillis", &QuickLaunch::last_launched_epoch_millis},
};

bool read_servers(const Json& v, std::vector<SavedServer>& out) { return record_io::read_array(v, out, kServerFields); }
bool read_quick(const Json& v, std::vector<QuickLaunch>& out) { return record_io::read_array(v, out, kQuickFields); }

fs::path quick_launch_path(const fs::path& data_dir) { return data_dir / "config" / "quick_launch.json"; }

// The first list of a new servers file: the partner server, unless the user
// has already joined a server from a quick launch.
dori::Result<std::vector<SavedServer>> seed_list(const fs::path& data_dir) {
  // One quick launch with a server address that isn't blank is enough for an empty list. load_all
  // saves that list too, so the question normally isn't asked again.
  for (const auto& q : QuickLaunch::load(data_dir))
    if (q.server_address && !unicode_space::is_blank(*q.server_address)) return std::vector<SavedServer>{};
  auto id = random_uuid();
  if (!id) return id.error();
  auto endpoints = endpoints::current();
  SavedServer partner;
  partner.id = std::move(*id);
  partner.name = endpoints.partner_server_name;
  partner.host = endpoints.partner_server_host;
  partner.port = server::kDefaultPort;
  return std::vector<SavedServer>{std::move(partner)};
}

}  // namespace

namespace detail {
// Returns the previous source so that a test can put it back; null selects the real one.
EntropyFn set_entropy_for_tests(EntropyFn fn) { return g_entropy.exchange(fn != nullptr ? fn : &real_getrandom); }
}  // namespace detail

fs::path servers_path(const fs::path& data_dir) { return data_dir / "config" / "servers.json"; }

dori::Result<std::string> random_uuid() {
  unsigned char b[16];
  std::size_t done = 0;
  // A call may deliver fewer bytes than asked for, so the loop continues behind those already
  // filled. An interrupted call is repeated, while zero bytes counts as an error, as retrying
  // could go on forever.
  while (done < sizeof b) {
    ssize_t n = g_entropy.load()(b + done, sizeof b - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      auto err = n < 0 ? dori::Error::from_errno() : dori::Error("the entropy source gave no bytes");
      return dori::Error("could not retrieve random bytes for uuid: " + err.message);
    }
    done += static_cast<std::size_t>(n);
  }
  // Sets the version 4 and variant bits of a random UUID and keeps the other bits: 0xAB becomes
  // 0x4B in byte 6, and 0xFF becomes 0xBF in byte 8.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  // 32 hex digits, four hyphens and the terminating zero.
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return std::string(text);
}

std::vector<SavedServer> SavedServer::load_all(const fs::path& data_dir) {
  fs::path path = servers_path(data_dir);
  // Held so that two first uses seed the file once.
  files::PathLock lock(path);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    auto seeded = seed_list(data_dir);
    if (!seeded) {
      log_line("WARN", seeded.error().full());
      // No file is written on this path, so the next load tries to seed again.
      return {};
    }
    (void)save_all(data_dir, *seeded);
    return std::move(*seeded);
  }
  auto servers = record_io::load_record<std::vector<SavedServer>>(path, read_servers).value_or(std::vector<SavedServer>{});
  // Splits entries whose host still carries a port or scheme. The result reaches the file only
  // with the next save.
  for (auto& s : servers) server::parse_address(s);
  return servers;
}

std::vector<SavedServer> SavedServer::parse_all(std::string_view text) {
  // Unlike load_all, this leaves each host as written in the text, and text that doesn't read
  // gives an empty list.
  return record_io::parse_record<std::vector<SavedServer>>(text, read_servers).value_or(std::vector<SavedServer>{});
}

dori::Status SavedServer::save_all(const fs::path& data_dir, const std::vector<SavedServer>& servers) {
  return record_io::save_record<std::vector<SavedServer>>(servers_path(data_dir),
                                                          record_io::write_array(servers, kServerFields), 0666,
                                                          read_servers);
}

dori::Status SavedServer::update(const fs::path& data_dir, const SavedServer& server) {
  // load_all locks the same path again below, so this relies on PathLock letting one thread take
  // it twice.
  files::PathLock lock(servers_path(data_dir));
  auto servers = load_all(data_dir);
  SavedServer copy = server;
  server::parse_address(copy);
  // An unknown id adds nothing; the list is then saved with its entries as loaded.
  for (auto& s : servers)
    if (s.id == copy.id) s = copy;
  return save_all(data_dir, servers);
}

std::vector<QuickLaunch> QuickLaunch::load(const fs::path& data_dir) {
  return record_io::load_record<std::vector<QuickLaunch>>(quick_launch_path(data_dir), read_quick)
      .value_or(std::vector<QuickLaunch>{});
}

dori::Status QuickLaunch::save(const fs::path& data_dir, const std::vector<QuickLaunch>& entries) {
  return record_io::save_record<std::vector<QuickLaunch>>(quick_launch_path(data_dir),
                                                          record_io::write_array(entries, kQuickFields), 0666,
                                                          read_quick);
}

void QuickLaunch::record(const fs::path& data_dir, const std::string& instance_id,
                         const std::optional<std::string>& server_address) {
  files::PathLock lock(quick_launch_path(data_dir));
  auto entries = load(data_dir);
  // Instance and server address together identify an entry, so one instance can appear once for
  // each server. Removing the old entry before inserting the new one moves it to the front:
  // recording B in A, B, C gives B, A, C.
  std::erase_if(entries, [&](const QuickLaunch& q) {
    return q.instance_id == instance_id && q.server_address == server_address;
  });
  QuickLaunch entry;
  entry.instance_id = instance_id;
  entry.server_address = server_address;
  entry.last_launched_epoch_millis = dori::clock::now_millis();
  entries.insert(entries.begin(), std::move(entry));
  // The newest entry is first, so cutting the end drops the oldest launches.
  if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
  // A failed save is only logged; the caller gets no status.
  if (auto st = save(data_dir, entries); !st) log_line("INFO", "Couldn't save quick launch: " + st.error().full());
}

}  // namespace dori_core::settings
