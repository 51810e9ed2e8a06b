#pragma once
// An update service record over the loopback fixture server, with a fake
// system handle and a fake service table.

#include <memory>
#include <string>

#include "dori/system/update_service/update_service.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "game_jars/fixture.hpp"
#include "update_service/fakes.hpp"

namespace dori_system::testing {

class UpdateWorld : public JarWorld {
 protected:
  UpdateWorld() { service_->url = server_.base_url(); }

  std::shared_ptr<update_service::UpdateService> record(app_update::InstallInfo install = {}) const {
    return update_service::UpdateService::create(env_, std::move(install), service_, runner_);
  }
  // An installed launcher (its executable need not exist).
  std::shared_ptr<update_service::UpdateService> installed() const {
    return record({home_.path() / "opt" / "dori-launcher", std::nullopt});
  }
  // A release asset as the GitHub list gives it, its bytes on the fixture
  // server's GitHub path.
  update_service::Asset listed(const std::string& name, const std::string& bytes) const {
    update_service::Asset a;
    a.name = name;
    a.browser_download_url = server_.url(kPublic + name);
    a.size = static_cast<std::int64_t>(bytes.size());
    a.digest = update_service::sha256_hex(bytes);
    return a;
  }
  static inline const std::string kDeb = "dado-divovu-launcher_2.5.0_amd64.deb";
  static inline const std::string kZip = "dado-divovu-launcher-2.5.0-native-linux-x64.zip";
  // The newer release 2.5.0 with the launcher assets asked for, served by
  // the Dori server; the installer-free package holds `package_bytes`, else
  // a good build.
  update_service::Release launcher_release(bool installer, bool package, const std::string& package_bytes = "") {
    update_service::Release r;
    r.version = "2.5.0";
    r.newer = true;
    if (installer) {
      r.installer = listed(kDeb, "deb bytes");
      server_.route("GET", "/dl/" + kDeb, Reply::text("deb bytes"));
    }
    if (package) {
      const std::string bytes = package_bytes.empty() ? dori::testsupport::launcher_build_zip() : package_bytes;
      r.native_package = listed(kZip, bytes);
      server_.route("GET", "/dl/" + kZip, Reply::text(bytes));
    }
    return r;
  }
  // The installed launcher belongs to the Debian package `name`; every other
  // command ends with 0 and no output.
  void owned_by(const std::string& name) {
    runner_->answer = [name](const dori_system::process::Command& c) -> dori::Result<dori_system::process::RunOutput> {
      if (c.front() == "dpkg-query") return dori_system::process::RunOutput{0, name + ": " + c.back() + "\n"};
      if (c.front() == "dpkg-deb") return dori_system::process::RunOutput{0, name + "\n"};
      return dori_system::process::RunOutput{};
    };
  }
  int lines_with(const std::string& text, const std::string& part) const {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::shared_ptr<FakeRunner> runner_ = std::make_shared<FakeRunner>();
  std::shared_ptr<FakeService> service_ = std::make_shared<FakeService>();
};

}  // namespace dori_system::testing
