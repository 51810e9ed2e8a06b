#pragma once
// Starting the installed launcher again after an update: a detached shell
// that waits a second and starts it with "--after-update {this pid}", so the
// new process waits until this one has ended.

namespace dori_system::update_service {
class UpdateService;
}

namespace dori_system::app_update {

// Does nothing a second time, and nothing without an installed executable;
// on success the caller closes this launcher.
void restart(const update_service::UpdateService& us);

}  // namespace dori_system::app_update
