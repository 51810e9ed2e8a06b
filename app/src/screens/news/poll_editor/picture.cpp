// The poll editor's picture: shown from its name, picked in the open
// dialog and uploaded to the service, or removed from the poll.

#include <string>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/news/poll_editor/status.hpp"

namespace dori_launcher::screens::news::poll_editor {

using dori_ui::ui::Ui;

namespace {

// show_image() uses this size for minimum, preferred and maximum alike, so the form's layout
// doesn't depend on the picture's own measurements.
constexpr double kPictureWidth = 420;
constexpr double kPictureHeight = 110;
constexpr double kPictureRadius = 10;

}  // namespace

void show_failure(Ui& ui, const Form& form, const std::string& failure) {
  ui.set_text(form->status, failure.empty() ? "Something went wrong" : failure);
}

void show_image(Ui& ui, const Form& form) {
  if (!form->picture) {
    // Emptying the holder takes away the picture shown before, as after clear_image().
    ui.replace_children(form->picture_holder, {});
    return;
  }
  const NodeId picture = news_ui::cover(ui, form->picture, std::nullopt, "poll", kPictureRadius);
  ui.set_min_size(picture, kPictureWidth, kPictureHeight);
  ui.set_pref_size(picture, kPictureWidth, kPictureHeight);
  ui.set_max_size(picture, kPictureWidth, kPictureHeight);
  ui.replace_children(form->picture_holder, {picture});
}

void pick_image(Ui& ui, const Form& form) {
  dori_ui::filechooser::ChooserSpec spec("");
  spec.filter("Images", {"*.png", "*.jpg", "*.jpeg", "*.gif"});
  dori_ui::filechooser::show_open_dialog(ui, spec,
                                         [form](Ui& u, std::string path) { upload_picture(u, form, std::move(path)); });
}

// The status line reads "Uploading..." until the success handler empties it or the failure handler
// replaces the text. The handlers hold the shared form, so its state lives at least as long as the
// upload.
void upload_picture(Ui& ui, const Form& form, std::string path) {
  ui.set_text(form->status, "Uploading...");
  kit::run(
      ui,
      [client = app::news_client(*app::app()), path = std::move(path)] {
        return news_ui::upload_file(client, path);
      },
      [form](Ui& u, news_ui::Uploaded uploaded) {
        // The picture is stored under its name before show_image() asks for a cover by that name.
        // The name is read here and moved from on the next line, so the two can't change places.
        news_ui::remember_picture(uploaded.name, std::move(uploaded.picture));
        form->picture = std::move(uploaded.name);
        show_image(u, form);
        u.set_text(form->status, "");
      },
      [form](Ui& u, const std::string& failure) { show_failure(u, form, failure); });
}

void clear_image(Ui& ui, const Form& form) {
  // Changes the form alone; the poll keeps its picture until save_body() sends a body without one.
  form->picture.reset();
  show_image(ui, form);
}

}  // namespace dori_launcher::screens::news::poll_editor
