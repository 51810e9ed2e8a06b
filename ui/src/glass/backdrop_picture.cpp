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
  std::optional<image::Image> picture = image::read_file(path, kLargestPicture, kWallpaperBound);
  wake.post(app::Task{[apply = std::move(apply), path, picture = std::move(picture)](ui::Ui& ui) {
                        apply(ui, path, picture);
                      },
                      "dori_ui::glass::backdrop::Backdrop::show::picture"});
}

bool start_load_picture(app::Wake wake, std::filesystem::path path, PictureCallback apply) {
  return static_cast<bool>(dori::thread::spawn_detached("dori-backdrop", [wake = std::move(wake), path = std::move(path),
                                                        apply = std::move(apply)]() mutable {
           load_picture(wake, path, std::move(apply));
         }));
}

}  // namespace dori_ui::glass::backdrop
