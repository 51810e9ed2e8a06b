#pragma once
// The arcade's audio output in the launcher: the starter the Home tile
// installs on the arcade's engine. Each start runs the engine's output on
// "dori-arcade-audio" into a sink on the default device (22,050 Hz, one
// channel, 512-sample buffer); without a device the thread ends quietly.

#include "dori/world/audio/audio.hpp"

namespace dori_launcher::screens::home::arcade {

dori_world::audio::Starter audio_output_starter();

}  // namespace dori_launcher::screens::home::arcade
