#pragma once
// The friend's code a player entered before signing in.

#include <filesystem>
#include <optional>
#include <string>

namespace dori_net::core {
struct ServiceContext;
}

namespace dori_launcher::app {

// {data folder}/config/pending-referral.txt
std::filesystem::path pending_code_path(const std::filesystem::path& data_dir);

// Waits up to 30 s for the service session, then redeems the saved code.
// The file goes once the service has taken or refused the code; it stays
// for the next sign-in when the service could not answer (no answer, 401,
// 5xx) or the session never came. The failure's message, else nothing.
// Blocks: background work only.
std::optional<std::string> redeem_pending_code(const dori_net::core::ServiceContext& net,
                                               const std::filesystem::path& data_dir);

}  // namespace dori_launcher::app
