#pragma once
// A data folder with one profile for the doctor's tests: mod jars written
// with libzip, packs, fixed memory figures, and a context over them.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/json.hpp"
#include "dori/doctor/context.hpp"
#include "dori/doctor/diagnosis.hpp"
#include "dori/doctor/inventory.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/unique_fd.hpp"
#include "zip_fixture.hpp"

namespace doctor_test {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_doctor::diagnosis::Fix;
using dori_doctor::diagnosis::Issue;

class FixedMemory final : public dori_doctor::System {
 public:
  Memory memory{16384, -1};
  Memory total_memory_mb() const override { return memory; }
};

class FixedAddress final : public dori_doctor::ServiceAddress {
 public:
  Address value;
  Address address() const override { return value; }
};

// Class entries under each package, so that the jar's package set holds it.
inline std::vector<dori::testsupport::ZipMember> classes_in(const std::vector<std::string>& packages) {
  std::vector<dori::testsupport::ZipMember> out;
  for (const std::string& package : packages) {
    std::string folder = package;
    for (char& c : folder)
      if (c == '.') c = '/';
    out.push_back({folder + "/Main.class", "\xCA\xFE\xBA\xBE"});
  }
  return out;
}

// The endpoints record with the catalogue at `base_url`, for one scope.
class CatalogueAt {
 public:
  explicit CatalogueAt(const std::string& base_url) {
    auto changed = saved_;
    changed.modrinth_api = base_url;
    dori_core::endpoints::install(std::move(changed));
  }
  ~CatalogueAt() { dori_core::endpoints::install(saved_); }
  CatalogueAt(const CatalogueAt&) = delete;
  CatalogueAt& operator=(const CatalogueAt&) = delete;

 private:
  dori_core::endpoints::Endpoints saved_ = dori_core::endpoints::current();
};

class DoctorTest : public ::testing::Test {
 protected:
  DoctorTest() {
    env.data_dir = dir / "data";
    env.game_data_dir = dir / "data";
    env.resources_dir = dir / "resources";
    profile.id = "p1";
    profile.mc_version = "1.21.4";
    reset_context();
  }

  // A fresh context over the same folder (an empty cache and rules slot).
  void reset_context() { context = dori_doctor::make_context(env, memory, dori_doctor::modrinth_catalogue(), address); }

  fs::path profile_dir() const { return env.data_dir / "instances" / *profile.id; }
  fs::path mods_dir() const { return profile_dir() / "mods"; }

  // A Fabric mod jar in the mods folder; `meta` is its fabric.mod.json.
  fs::path add_mod(const std::string& file, const Json& meta, const std::vector<std::string>& packages = {}) {
    std::vector<dori::testsupport::ZipMember> members = {{"fabric.mod.json", meta.dump()}};
    for (auto& m : classes_in(packages)) members.push_back(std::move(m));
    return add_jar(file, members);
  }

  fs::path add_jar(const std::string& file, const std::vector<dori::testsupport::ZipMember>& members) {
    fs::create_directories(mods_dir());
    const fs::path path = mods_dir() / file;
    dori::testsupport::write_zip(path, members);
    return path;
  }

  void write(const fs::path& relative, const std::string& bytes) {
    dori::testsupport::write_file(profile_dir() / relative, bytes);
  }

  dori_doctor::Inventory take() {
    auto inv = dori_doctor::inventory(env, profile);
    EXPECT_TRUE(inv.ok()) << (inv.ok() ? "" : inv.error().full());
    return inv.ok() ? std::move(*inv) : dori_doctor::Inventory{};
  }

  dori::testsupport::TempDir dir;
  dori_core::Env env;
  std::shared_ptr<FixedMemory> memory = std::make_shared<FixedMemory>();
  std::shared_ptr<FixedAddress> address = std::make_shared<FixedAddress>();
  dori_doctor::Context context;
  dori_core::instance::Instance profile;
};

// The metadata of a mod with an id and version, and more members.
inline Json meta(const std::string& id, const std::string& version, Json more = Json::object()) {
  Json out = {{"schemaVersion", 1}, {"id", id}, {"version", version}};
  for (auto it = more.begin(); it != more.end(); ++it) out[it.key()] = it.value();
  return out;
}

// Runs `call`, failing the test when it has not returned well within a
// minute: it waited on the FIFO, which is then opened and closed so that the
// call can end.
template <class Call>
auto ends_without_waiting_on(const fs::path& fifo, Call call) {
  auto running = std::async(std::launch::async, std::move(call));
  if (running.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "waited on the FIFO " << fifo;
    const dori::UniqueFd writer(::open(fifo.c_str(), O_RDWR | O_CLOEXEC));
  }
  return running.get();
}

inline const Issue* find_issue(const std::vector<Issue>& issues, const std::string& id) {
  for (const Issue& issue : issues)
    if (issue.id == id) return &issue;
  return nullptr;
}

inline std::vector<std::string> ids_of(const std::vector<Issue>& issues) {
  std::vector<std::string> out;
  for (const Issue& issue : issues) out.push_back(issue.id);
  return out;
}

inline std::vector<std::string> labels_of(const std::vector<Fix>& fixes) {
  std::vector<std::string> out;
  for (const Fix& fix : fixes) out.push_back(fix.label);
  return out;
}

}  // namespace doctor_test
