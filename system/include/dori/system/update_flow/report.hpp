#pragma once
// The automatic report of a failed update step, sent to the Dori service on a
// thread of its own, and the error cut its texts share.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_system {
class Service;
}
namespace dori_system::update_service {
class UpdateService;
}

namespace dori_system::update_flow {

inline constexpr std::size_t kShortenLimit = 3000;
inline constexpr std::size_t kReportLogLines = 400;

// The error's whole text, cut after 3,000 characters with "..." added.
std::string shorten(const dori::Error& error);
std::string shorten(std::string_view text);

// The report body: kind "bug" from the updater, with the system facts and the
// update log's last 400 lines, secrets redacted and the home folder as "~".
dori_core::Json failure_report(const update_service::UpdateService& us, std::string_view failure,
                               std::string_view target, const std::optional<dori::Error>& error);

// Sends the report for `failure` on the thread "dori-update-report", at most
// once per failure text in a process, and only when the user allows crash
// reports. Never waits for the network.
void report_failure(const update_service::UpdateService& us, const std::string& failure, std::string_view target,
                    const std::optional<dori::Error>& error);

// The report thread's body: files the report and logs the answer.
void send_report(const std::filesystem::path& updates_dir, const std::string& failure, const dori_core::Json& payload,
                 const std::shared_ptr<Service>& service);

}  // namespace dori_system::update_flow
