#include "dori/launcher/exit.hpp"

#include <chrono>
#include <future>

#include "dori/core/settings/settings.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/common/window_state.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/profiles/record_writer.hpp"
#include "dori/launcher/screens/home/arcade/card.hpp"
#include "dori/launcher/screens/locker/loadouts.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/screens/settings/cards.hpp"
#include "dori/launcher/screens/store/item_pages/look_writer.hpp"
#include "dori/launcher/screens/themes/records.hpp"
#include "dori/launcher/voice/change.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/session.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/placement.hpp"

namespace dori_launcher {
namespace {

constexpr auto kSocialWait = std::chrono::seconds(3);
// The writers' queues of the launcher's own files: a few small files.
constexpr auto kWritersWait = std::chrono::seconds(2);
// Voice's part of it: the service session is ended after it, within the rest.
constexpr auto kVoiceWait = std::chrono::seconds(2);

// The social client of the App, when there is one on this thread.
std::shared_ptr<dori_net::social::Social> app_social() {
  try {
    const app::AppPtr app = app::app();
    return app->net() ? app->net()->social : nullptr;
  } catch (const Fault&) {
    return nullptr;
  }
}

}  // namespace

void shutdown_social(const std::shared_ptr<dori_net::social::Social>& social, const std::function<void()>& done) {
  if (const auto voice_state = voice::current()) {
    if (!voice::end(voice_state, std::chrono::steady_clock::now() + kVoiceWait)) {
      log_info("[voice] a voice thread still ran at the exit");
    }
  }
  if (social) dori_net::social::end_session(*social);
  done();
}

bool flush_writers(std::chrono::steady_clock::time_point deadline) {
  return screens::store::item_pages::look_writer::flush_by(deadline) &&
         screens::locker::view::worn_writes().flush_by(deadline) && voice::file_writes().flush_by(deadline) &&
         screens::settings::interface_writes().flush_by(deadline) &&
         screens::dori_color_picker::records::writer().flush_by(deadline) &&
         screens::locker::loadouts::looks_thread().flush_by(deadline) && profiles::record_writer().flush_by(deadline);
}

void on_exit(const std::filesystem::path& config_dir) {
  screens::home::arcade::save();
  perf::mark("stopped");
  // A failed write is of no consequence on the way out.
  (void)dori_ui::app::save_window_state(config_dir, window_geometry());
  // The process ends without waiting for its threads: the player's last
  // changes of the settings reach the file first.
  dori_core::settings::Settings::flush_changes();
  // So do the last changes the other writers have queued.
  if (!flush_writers(std::chrono::steady_clock::now() + kWritersWait)) {
    log_info("The last changes of a file were still being written at the exit");
  }
  if (dori_system::game::InstantPlay::has_instance()) dori_system::game::InstantPlay::current()->release();
  perf::mark("instant_play_down");

  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> signal = finished->get_future();
  auto started = dori::thread::spawn_detached("", [social = app_social(), finished] {
    shutdown_social(social, [&] { finished->set_value(); });
  });
  if (!started) {
    log_warn("Couldn't end the service session", started.error());
  } else {
    (void)signal.wait_for(kSocialWait);
  }
  perf::mark("social_down");
}

}  // namespace dori_launcher
