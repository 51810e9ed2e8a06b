#pragma once
// The pending-update marker, updates/pending-update.properties: written
// before the launcher hands over to an installer or a restart, read by the
// update check after the next start to tell whether the update arrived.

#include <filesystem>
#include <string>
#include <string_view>

namespace dori_core {
struct Env;
}
namespace dori_system::update_service {
class UpdateService;
}

namespace dori_system::update_flow {

std::filesystem::path pending_marker_path(const dori_core::Env& env);
// "from", "to" and "startedAt"; a failure is only logged.
void write_pending_marker(const update_service::UpdateService& us, const std::string& version);
// Deletes the marker; errors are ignored.
void clear_pending_marker(const dori_core::Env& env);
// The progress of the start-up's background update: "[prepare] {text}".
void log_prepare_progress(const dori_core::Env& env, std::string_view text);

}  // namespace dori_system::update_flow
