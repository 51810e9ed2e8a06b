#pragma once
// The decoded animation frames of cloaks on the UI thread: two maps (the
// library cloak pictures', and the 3-D viewers') and, per key, the
// callbacks waiting for a decoding that runs; and the loader of a library
// cloak's frames for the CLOAKS kind tab and the cloak pickers.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/data/gif_frames.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::locker::view {

using Frames = std::shared_ptr<const std::vector<dori_core::data::gif_frames::Frame>>;
using FramesCallback = std::function<void(dori_ui::ui::Ui&, Frames)>;
using FramesLoader = std::function<void(dori_ui::ui::Ui&, FramesCallback)>;

// The frames kept under the key in the map the flag picks (true: the 3-D
// viewers'); null when there are none.
Frames cached_frames(const std::string& key, bool viewers);
// How many callbacks wait for the key's decoding.
std::size_t frames_waiting(const std::string& key);
// The loader of the library cloak's frames under "lib:{id}": at once from
// the cache, else after one decoding on a background thread that every
// caller waiting meanwhile shares.
FramesLoader library_cloak_frames(dori_core::data::cape_library::LibraryCape cape);
// A decoding's arrival: a list that is not empty is kept under the key,
// then every waiter is called in the order it came with the same list.
void frames_arrived(dori_ui::ui::Ui& ui, const std::string& key, bool viewers,
                    std::vector<dori_core::data::gif_frames::Frame> frames);

}  // namespace dori_launcher::screens::locker::view
