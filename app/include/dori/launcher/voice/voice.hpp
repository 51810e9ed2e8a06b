#pragma once
// Voice chat's shared state and its control loop.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "dori/launcher/voice/config.hpp"

namespace dori_net::social {
class Social;
}

namespace dori_launcher::voice {

// What the voice threads share.
struct Shared {
  std::filesystem::path config_path;
  std::shared_ptr<dori_net::social::Social> social;
  std::mutex mutex;
  VoiceConfig config;  // under `mutex`
  std::string status = "Not in voice";
};

// The process's voice state: put in once, empty until then. Any thread.
std::shared_ptr<Shared> current();
// Puts the state in when the cell is empty; false, dropping nothing, when
// it held one already.
bool install(std::shared_ptr<Shared> state);

// The voice control loop of the "dori-voice" thread (with voice chat).
void run(const std::shared_ptr<Shared>& state);

// Leaves the voice session and joins the voice threads; `shutting_down`
// keeps them from starting again. Safe without a session.
void leave(const std::shared_ptr<Shared>& state, bool shutting_down);

}  // namespace dori_launcher::voice
