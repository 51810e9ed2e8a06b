#pragma once
// A data folder and a resource folder for the cosmetics data, and a service
// backend whose wallet the test sets.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dori/core/data/change_signal.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace cosmetics_test {

class FakeBackend final : public dori_core::network::NoBackend {
 public:
  std::optional<std::string> session_token() const override {
    std::lock_guard lock(mutex_);
    return token_;
  }
  bool is_owned(const std::string& id) const override {
    std::lock_guard lock(mutex_);
    return owned_.count(id) != 0;
  }
  std::vector<std::string> owned_ids() const override {
    std::lock_guard lock(mutex_);
    return order_;
  }
  bool wallet_known() const override {
    std::lock_guard lock(mutex_);
    return wallet_known_;
  }
  bool is_owner() const override {
    std::lock_guard lock(mutex_);
    return owner_;
  }
  void skin_changed(const std::string& uuid, const std::string& png) override {
    std::lock_guard lock(mutex_);
    skins_changed_.emplace_back(uuid, png);
  }
  std::vector<std::pair<std::string, std::string>> skins_changed() const {
    std::lock_guard lock(mutex_);
    return skins_changed_;
  }

  // The wallet arrives with these ids, in this order.
  void own(std::vector<std::string> ids) {
    std::lock_guard lock(mutex_);
    order_ = std::move(ids);
    owned_ = std::set<std::string>(order_.begin(), order_.end());
    wallet_known_ = true;
  }
  void set_token(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
  }
  void set_owner(bool owner) {
    std::lock_guard lock(mutex_);
    owner_ = owner;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> token_;
  std::vector<std::string> order_;
  std::set<std::string> owned_;
  bool wallet_known_ = false;
  bool owner_ = false;
  std::vector<std::pair<std::string, std::string>> skins_changed_;
};

// Installs a fake backend for one scope, then none again.
class InstalledBackend {
 public:
  InstalledBackend() : backend_(std::make_shared<FakeBackend>()) { dori_core::network::install(backend_); }
  ~InstalledBackend() { dori_core::network::install(nullptr); }
  InstalledBackend(const InstalledBackend&) = delete;
  InstalledBackend& operator=(const InstalledBackend&) = delete;
  FakeBackend& operator*() const { return *backend_; }
  FakeBackend* operator->() const { return backend_.get(); }

 private:
  std::shared_ptr<FakeBackend> backend_;
};

// Fresh folders, so the process-wide catalogue cache fills anew for them.
struct Folders {
  dori::testsupport::TempDir data;
  dori::testsupport::TempDir resources;
  dori_core::Env env;

  Folders() {
    env.data_dir = data.path() / "data";
    env.resources_dir = resources.path();
  }
  std::filesystem::path catalog_file() const {
    return env.data_dir / "cache" / "cosmetics" / "launcher-catalog.json";
  }
  // Before the first catalogue call for these folders, or it is not seen.
  void write_catalog(const dori_core::Json& document) const {
    dori::testsupport::write_file(catalog_file(), document.dump());
  }
  void write_resource(const std::string& relative, const std::string& bytes) const {
    dori::testsupport::write_file(env.resources_dir / relative, bytes);
  }
};

// Counts the signal's notifications from now on (listeners stay for the
// process, so each test counts with a counter of its own).
inline std::shared_ptr<int> count_notifications(dori_core::data::ChangeSignal& signal) {
  auto count = std::make_shared<int>(0);
  signal.subscribe([count] { ++*count; });
  return count;
}

// No active player: per-account files lie in config/. A player whose
// account folder is taken by a file makes every per-account write fail.
class Account {
 public:
  Account() { dori_core::data::cape_library::set_player(std::nullopt); }
  ~Account() { dori_core::data::cape_library::set_player(std::nullopt); }
  Account(const Account&) = delete;
  Account& operator=(const Account&) = delete;

  void break_folder(const std::filesystem::path& data_dir) const {
    const std::string id = "0123456789abcdef0123456789abcdef";
    dori::testsupport::write_file(data_dir / "config" / "accounts" / id, "a file, not a folder");
    dori_core::data::cape_library::set_player(id);
  }
};

// One kind's per-account file in fresh folders with no player active, the
// kind's signal counted from the start.
class KindFile : public ::testing::Test {
 protected:
  KindFile(std::string name, dori_core::data::ChangeSignal& signal)
      : name_(std::move(name)), notified_(count_notifications(signal)) {}
  std::filesystem::path file() const { return data() / "config" / name_; }
  std::filesystem::path seen() const { return data() / "config" / "locker-show.json"; }
  const std::filesystem::path& data() const { return folders_.env.data_dir; }

  Account account_;
  Folders folders_;
  std::string name_;
  std::shared_ptr<int> notified_;
};

// {"items": [...]} of the given items.
inline dori_core::Json catalog_of(std::vector<dori_core::Json> items) {
  return dori_core::Json{{"items", std::move(items)}};
}

}  // namespace cosmetics_test
