#include "dori/thread.hpp"
#include "dori/ui/glass/backdrop.hpp"

namespace dori_ui::glass::backdrop {

namespace {

// Wallpapers are large photographs; anything beyond this is not read.
constexpr std::uintmax_t kLargestPicture = 128u << 20;

}  // namespace

void load_picture(const app::Wake& wake, const std::filesystem::path& path, dori_canvas::codec::Size cover,
                  PictureCallback apply) {
  LoadedPicture loaded{path, std::nullopt, {}};
  // The decoded picture goes once its covering copy is made.
  if (const std::optional<image::Image> read = image::read_file(path, kLargestPicture, kPictureBound)) {
    loaded.image = kept_picture(*read, cover);
  }
  if (loaded.image && !loaded.image->frames().empty() && loaded.image->width() > 0) {
    loaded.sample = picture_sample(*loaded.image);
  }
  wake.post(app::Task{[apply = std::move(apply), loaded = std::move(loaded)](ui::Ui& ui) mutable {
                        apply(ui, std::move(loaded));
                      },
                      "dori_ui::glass::backdrop::Backdrop::show::picture"});
}

bool start_load_picture(app::Wake wake, std::filesystem::path path, dori_canvas::codec::Size cover,
                        PictureCallback apply) {
  // Decoding waits for the cores a frame leaves.
  return static_cast<bool>(dori::thread::spawn_behind("dori-backdrop", [wake = std::move(wake), path = std::move(path),
                                                      cover, apply = std::move(apply)]() mutable {
           load_picture(wake, path, cover, std::move(apply));
         }));
}

}  // namespace dori_ui::glass::backdrop
