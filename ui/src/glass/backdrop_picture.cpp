#include "dori/thread.hpp"
#include "dori/ui/glass/backdrop.hpp"

namespace dori_ui::glass::backdrop {

namespace {

// Wallpapers are large photographs; anything beyond this is not read, and
// one larger than the codec's fence is refused by its header.
constexpr std::uintmax_t kLargestPicture = 128u << 20;
constexpr image::Bound kWallpaperBound{dori_canvas::codec::kMaxSide, dori_canvas::codec::kMaxSide, 1};

}  // namespace

void load_picture(const app::Wake& wake, const std::filesystem::path& path, PictureCallback apply) {
  LoadedPicture loaded{path, image::read_file(path, kLargestPicture, kWallpaperBound), {}};
  if (loaded.image && !loaded.image->frames().empty() && loaded.image->width() > 0) {
    loaded.sample = picture_sample(*loaded.image);
  }
  wake.post(app::Task{[apply = std::move(apply), loaded = std::move(loaded)](ui::Ui& ui) mutable {
                        apply(ui, std::move(loaded));
                      },
                      "dori_ui::glass::backdrop::Backdrop::show::picture"});
}

bool start_load_picture(app::Wake wake, std::filesystem::path path, PictureCallback apply) {
  return static_cast<bool>(dori::thread::spawn_detached("dori-backdrop", [wake = std::move(wake), path = std::move(path),
                                                        apply = std::move(apply)]() mutable {
           // Decoding waits for the cores a frame leaves.
           (void)dori::thread::run_behind_interactive();
           load_picture(wake, path, std::move(apply));
         }));
}

}  // namespace dori_ui::glass::backdrop
