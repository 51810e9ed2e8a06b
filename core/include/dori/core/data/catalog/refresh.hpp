#pragma once
// The catalogue refresh: downloads the service's cosmetics catalogue,
// stores and installs it, and prefetches the cape and wing card files.
// Blocks on the network: a background task's work.

namespace dori_core {
struct Env;
}

namespace dori_core::data::catalog {

// True when the catalogue changed; false when it did not or anything
// failed. The files are prefetched either way once a catalogue came.
bool refresh(const Env& env);

}  // namespace dori_core::data::catalog
