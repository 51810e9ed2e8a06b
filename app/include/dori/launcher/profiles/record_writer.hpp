#pragma once
// The profile records the interface changes (the settings dialog's
// switches, renderer and memory, the edit dialog's name, version and icon)
// are written by one thread, in the order the changes came, so the last
// change is what stays; the exit waits for it.

namespace dori_launcher::widgets {
class WorkerPool;
}

namespace dori_launcher::profiles {

// The writer's one thread ("dori-profile-save").
widgets::WorkerPool& record_writer();

}  // namespace dori_launcher::profiles
