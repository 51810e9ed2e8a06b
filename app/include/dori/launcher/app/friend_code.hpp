#pragma once
// A friend's code saved before sign-in (config/pending-referral.txt),
// redeemed once the service session is there.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dori/launcher/app/app.hpp"

namespace dori_launcher::app {

// How long the work waits for the service session: rounds of a pause each.
struct SessionWait {
  int rounds = 15;
  std::chrono::milliseconds pause{2000};
};

// Redeems the saved code (blocking). The file goes once the service has
// answered for good: success, or a refusal other than 401 and 5xx. The
// result is the refusal's message to show, or none.
std::optional<std::string> redeem_pending_code(const dori_net::core::ServiceContext& net,
                                               const std::filesystem::path& data_dir, SessionWait wait = {});

// Redeems on a background task; a message shows as the toast
// "Friend's code: {}".
void start_friend_code_task(const AppPtr& app, dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::app
