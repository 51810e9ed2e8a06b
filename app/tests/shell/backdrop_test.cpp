// The backdrop's custom picture: read and decoded once on a worker and kept
// when it arrives; one that is no picture leaves the scene without it (the
// change hooks run again); what arrives for an earlier show is dropped.

#include <gtest/gtest.h>

#include <memory>

#include "dori/launcher/shell/shell.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pump_tasks.hpp"

namespace dori_launcher::shell {
namespace {

// A backdrop with its own Ui and folder, and a count of how often the change hooks ran.
struct Shown {
  dori::testsupport::TempDir dir;
  dori_ui::ui::Ui ui;
  std::shared_ptr<Backdrop> backdrop = std::make_shared<Backdrop>();
  int hook_runs = 0;

  // The hook holds this object's address, so a Shown must stay where it was built and must not be
  // copied or moved.
  Shown() { backdrop->add_change_hook([this](dori_ui::ui::Ui&) { ++hook_runs; }); }

  // A 2 x 2 PNG of the colour.
  std::filesystem::path png(const char* name, std::uint32_t argb) {
    // All four pixels are alike, so reading one of them later is enough to tell which file was
    // kept.
    const auto bytes = dori_ui::image::Image::from_argb(2, 2, std::vector<std::uint32_t>(4, argb))->encode_png();
    const std::filesystem::path path = dir.path() / name;
    dori::testsupport::write_file(path, std::string(bytes->begin(), bytes->end()));
    return path;
  }
  void show(std::optional<std::filesystem::path> picture) {
    backdrop->show(ui, "sunset", std::move(picture), 12, 0.4, false);
  }
  // Call it only once custom_image has a value; the optional is not checked.
  std::uint32_t kept_colour() const { return backdrop->custom_image->to_argb().front(); }
};

TEST(ShellBackdrop, ThePictureIsKeptOrTheSceneShowsWithoutIt) {
  const struct {
    const char* name;
    const char* file;  // a PNG, junk or nothing
    bool kept;
  } cases[] = {{"a picture", "png", true}, {"junk", "junk", false}, {"missing", nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shown s;
    std::filesystem::path path = s.dir.path() / "home.png";
    if (c.file && std::string_view(c.file) == "png") path = s.png("home.png", 0xFF336699);
    if (c.file && std::string_view(c.file) == "junk") dori::testsupport::write_file(path, "no picture");
    s.show(path);
    // The flag is set before the worker has read anything, so junk and a missing file also start
    // out as a picture.
    EXPECT_TRUE(s.backdrop->picture) << "shown at once";
    EXPECT_EQ(s.hook_runs, 1);
    if (c.kept) {
      ASSERT_TRUE(launcher_test::pump_until(s.ui, [&] { return s.backdrop->custom_image.has_value(); }));
      EXPECT_EQ(s.kept_colour(), 0xFF336699u);
      EXPECT_TRUE(s.backdrop->picture);
      EXPECT_EQ(s.hook_runs, 1) << "nothing for the theme to follow";
    } else {
      // A failure shows itself by the flag going back to false, so that is what the wait looks
      // for.
      ASSERT_TRUE(launcher_test::pump_until(s.ui, [&] { return !s.backdrop->picture; }));
      EXPECT_EQ(s.backdrop->scene, "sunset");
      EXPECT_FALSE(s.backdrop->custom_picture);
      EXPECT_FALSE(s.backdrop->custom_image);
      // One run came from show and the second from the failed read.
      EXPECT_EQ(s.hook_runs, 2) << "the theme follows the plain scene";
    }
  }
}

TEST(ShellBackdrop, OnlyTheLastShowKeepsWhatArrives) {
  Shown s;
  const auto first = s.png("first.png", 0xFFFF0000);
  const auto last = s.png("last.png", 0xFF0000FF);
  // No tasks are pumped between the three shows, so the red picture's result can still arrive
  // after the blue one was asked for.
  s.show(first);
  s.show(std::nullopt);
  EXPECT_FALSE(s.backdrop->picture);
  s.show(last);
  // The wait ends at the first picture kept, so a red one let through would fail the colour check
  // below.
  ASSERT_TRUE(launcher_test::pump_until(s.ui, [&] { return s.backdrop->custom_image.has_value(); }));
  EXPECT_EQ(s.kept_colour(), 0xFF0000FFu);
  s.show(std::nullopt);
  EXPECT_FALSE(s.backdrop->custom_image) << "a scene drops the picture";
}

}  // namespace
}  // namespace dori_launcher::shell
