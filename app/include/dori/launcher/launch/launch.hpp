#pragma once
// The Play flow's entries that the start-up reaches (they come with the
// launch flow).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/instance/instance.hpp"
#include "dori/launcher/app/app.hpp"

namespace dori_net::social {
class Social;
}

namespace dori_launcher::launch {

// Starts a profile asked for by a --launch request ("{profile}\t{extras}").
void launch_from_ai(dori_ui::ui::Ui& ui, std::string_view request);

// What Play is asked to do besides the profile: the server to join ("" for
// none) and the shell whose launch bar shows the progress.
struct LaunchRequest {
  std::string server;
  shell::Shell shell;
};

// The Play pipeline for the profile (checks, dialogs, the start thread).
void launch(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
            LaunchRequest request);

// Runs Play for the profile, into the server when one is given; nothing
// before the shell is built.
void play_selected(const app::AppPtr& app, dori_ui::ui::Ui& ui, const dori_core::instance::Instance& profile,
                   const std::optional<std::string>& server);

// The leader's start told to the party (POST /v1/party/launch with "server",
// empty for none, and "mcVersion"); the outcome is dropped. Blocks: the
// launch flow runs it on a thread of its own when launching together is on.
void announce_to_party(const std::shared_ptr<dori_net::social::Social>& social, const std::optional<std::string>& server,
                       const std::string& mc_version);

// The Play button: without a profile, the "new-profile" page; signed out,
// the sign-in dialog; otherwise the selected target starts.
void on_play(const app::AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::launch
