#pragma once
// A launcher whose release lists and jar downloads come from a loopback
// server, with a fresh home, resource folder and a fake clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/core/env.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/json.hpp"
#include "dori/system/log.hpp"
#include "dori/system/update_service/download.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_system::testing {

using dori::testsupport::Reply;
using dori_core::Json;

class JarWorld : public ::testing::Test {
 protected:
  JarWorld() {
    env_.launcher_version = "2.4.0";
    env_.data_dir = dori_core::files::data_root(false);
    env_.resources_dir = resources_.path();
    dori_core::endpoints::Endpoints ep;
    ep.github_api = server_.base_url();
    ep.github_site = server_.base_url();
    ep.client_downloads = server_.url("/dl");
    ep.client_repository = "dori/client";
    dori_core::endpoints::install(ep);
    dori_system::log::set_log_path(log_dir_ / "launcher.log");
  }
  ~JarWorld() override {
    dori_system::log::set_log_path({});
    dori_core::endpoints::install({});
  }

  static constexpr const char* kServerList = "/dl/releases.json";
  static constexpr const char* kPublicList = "/repos/dori/client/releases";
  // GitHub's release downloads on the loopback server; the Dori server
  // mirrors them under /dl/.
  static constexpr const char* kPublic = "/dori/client/releases/download/";

  // A fresh update service record over the fixture's env.
  std::shared_ptr<dori_system::update_service::UpdateService> service() const {
    return dori_system::update_service::UpdateService::create(env_, {}, nullptr);
  }

  // An asset whose public address is on the loopback server.
  Json asset(const std::string& name, const std::string& bytes, std::optional<std::string> sha256,
             std::int64_t id = 7, const char* updated = "2026-01-02T03:04:05Z") const {
    Json a = {{"name", name}, {"browser_download_url", server_.url(kPublic + name)}, {"size", bytes.size()},
              {"id", id}, {"updated_at", updated}};
    if (sha256) a["digest"] = "sha256:" + *sha256;
    return a;
  }
  static Json release(const std::string& tag, std::vector<Json> assets, bool draft = false) {
    return Json{{"tag_name", tag}, {"draft", draft}, {"assets", Json(std::move(assets))}};
  }
  // Serves the jar from the Dori server and the public address.
  void serve_jar(const std::string& name, const std::string& bytes) {
    server_.route("GET", "/dl/" + name, Reply::text(bytes));
    server_.route("GET", kPublic + name, Reply::text(bytes));
  }
  void serve_lists(const Json& server_list, const Json& public_list) {
    server_.route("GET", kServerList, Reply::json(server_list.dump()));
    server_.route("GET", kPublicList, Reply::json(public_list.dump()));
  }
  std::string text_of(const std::filesystem::path& path) const {
    return std::filesystem::exists(path) ? dori::testsupport::read_file(path) : std::string();
  }
  std::string update_log() const { return text_of(dori_core::files::data_dir(env_) / "updates" / "update.log"); }
  std::string launcher_log() const {
    dori_system::log::flush();  // lines still on their way are written
    return text_of(log_dir_ / "launcher.log");
  }

  dori::testsupport::TempHome home_;
  dori::testsupport::TempDir resources_;
  dori::testsupport::TempDir log_dir_;
  dori::testsupport::FixtureServer server_;
  dori::testsupport::FakeClock clock_;
  dori_core::Env env_;
};

}  // namespace dori_system::testing
