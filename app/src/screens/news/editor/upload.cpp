// Pictures of the post editor: picked in the open dialog or dropped on a
// preview, uploaded on a background task, and their names handed to the
// part of the post they were meant for.

#include <filesystem>
#include <string>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/editor.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/core/files/files.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::news::editor {

using dori_ui::ui::Ui;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;

namespace {

// The path's last part when it is a plain file name, else nothing.
std::string display_name(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return dori_core::files::is_plain_name(name) ? name : "";
}

}  // namespace

void pick_image(Ui& ui, const State& state, UploadCallback callback) {
  dori_ui::filechooser::ChooserSpec spec("Choose an image");
  spec.filter("Images", {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp"});
  dori_ui::filechooser::show_open_dialog(ui, spec, [state, callback = std::move(callback)](Ui& u, std::string path) {
    upload(u, state, std::move(path), callback);
  });
}

void accept_file_drag(Ui&, InputEvent& event) { event.consumed = true; }

std::function<void(Ui&, InputEvent&)> drop_picture(const State& state, UploadCallback callback) {
  return [state, callback = std::move(callback)](Ui& u, InputEvent& event) {
    if (!event.paths.empty()) upload(u, state, event.paths.front().string(), callback);
    event.consumed = true;
  };
}

void take_picture_drops(Ui& ui, NodeId target, const State& state, UploadCallback callback) {
  ui.set_event_handler(target, EventType::FilesDraggedOver, &accept_file_drag);
  ui.set_event_handler(target, EventType::FilesDropped, drop_picture(state, std::move(callback)));
}

void upload(Ui& ui, const State& state, std::string path, UploadCallback callback) {
  ui.set_text(state->status_label, "Uploading " + display_name(path) + "...");
  kit::run(
      ui,
      [client = app::news_client(*app::app()), path = std::move(path)] {
        return news_ui::upload_file(client, path);
      },
      [state, callback](Ui& u, news_ui::Uploaded uploaded) {
        // Decoded on the task: only the keeping is left for the UI thread.
        news_ui::remember_picture(uploaded.name, std::move(uploaded.picture));
        u.set_text(state->status_label, "Image uploaded.");
        (*callback)(u, uploaded.name);
      },
      [state](Ui& u, const std::string& failure) {
        u.set_text(state->status_label,
                   "Upload failed: " + (failure.empty() ? std::string("Something went wrong") : failure));
      });
}

}  // namespace dori_launcher::screens::news::editor
