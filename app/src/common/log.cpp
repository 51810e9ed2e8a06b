/*
 * Passes the launcher's information and warning messages unchanged to the system log, with one
 * overload for errors and one for plain text.
 */
#include "dori/launcher/common/log.hpp"

#include "dori/result.hpp"
#include "dori/system/log.hpp"

namespace dori_launcher {

void log_info(std::string_view message) { dori_system::log::info(message); }

void log_warn(std::string_view context, const dori::Error& failure) { dori_system::log::warn(context, failure); }

void log_warn(std::string_view context, std::string_view failure) { dori_system::log::warn(context, failure); }

}  // namespace dori_launcher
