/*
 * Starts the installed launcher again through a shell that waits one second first. A missing path
 * is logged before restart_started is set, so a later call can still succeed. This process is not
 * ended here.
 */
#include "dori/system/app_update/restart.hpp"

#include <unistd.h>

#include <system_error>

#include "dori/system/game_jars/game_jars.hpp"
#include "dori/system/log.hpp"
#include "dori/system/process.hpp"
#include "dori/system/update_service/log.hpp"
#include "dori/system/update_service/update_service.hpp"

namespace dori_system::app_update {

void restart(const update_service::UpdateService& us) {
  if (us.restart_started.load()) return;
  std::error_code ec;
  if (!us.installed_exe || !std::filesystem::exists(*us.installed_exe, ec)) {
    const std::string exe = us.installed_exe ? us.installed_exe->string() : "null";
    update_service::log(us.env, "[restart] no installed launcher to restart (jpackage.app-path " + exe + ")");
    game_jars::JarDownload::warn("No installed launcher to restart (jpackage.app-path " + exe + ")", std::nullopt);
    return;
  }
  // The load above is just an early way out. When two threads get this far together, the exchange
  // gives false to one of them, and the other returns.
  if (us.restart_started.exchange(true)) return;
  const std::string pid = std::to_string(::getpid());
  process::Command command;
  if (us.system->on_path("setsid")) command.emplace_back("setsid");
  // After the script, sh takes the next words as $0 and $1: the launcher path and this pid. As the
  // path is not part of the script text, spaces or quotes in it need no escaping.
  for (const std::string& word : {std::string("sh"), std::string("-c"),
                                  std::string(R"(sleep 1; exec "$0" --after-update "$1" >/dev/null 2>&1)"),
                                  us.installed_exe->string(), pid}) {
    command.push_back(word);
  }
  std::string shown;
  for (const auto& word : command) shown += (shown.empty() ? "" : " ") + word;
  update_service::log(us.env, "[restart] " + shown);
  if (auto child = us.system->spawn(command); child) {
    update_service::log(us.env, "[restart] started the new launcher process - this one (pid " + pid + ") closes now");
  } else {
    update_service::log(us.env, "[restart] couldn't start the launcher again: " + child.error().full());
    log::warn("Couldn't restart the launcher after updating", child.error());
  }
}

}  // namespace dori_system::app_update
