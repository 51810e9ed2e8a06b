#pragma once
// The tester report form: a kind, a short title, an area, a description and
// up to ten attached screenshots, clips or logs; sending it creates the
// report on the service with the launcher's three logs, masked, and uploads
// each file to it.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/net/social/tester.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::tester::report {

namespace fs = std::filesystem;
using dori_ui::node::NodeId;

// The extensions the form takes, in the order its file dialog lists them.
inline constexpr std::array<std::string_view, 19> kAllowedExtensions = {
    "png", "jpg", "jpeg", "gif", "webp", "bmp",  "mp4",  "webm", "mov",       "mkv",
    "txt", "log", "json", "zip", "csv", "md",   "toml", "cfg",  "properties"};
// The most files a dialog or a drop fills the list to.
inline constexpr std::size_t kMostFiles = 10;
// The largest dropped file taken: 200 MiB.
inline constexpr std::uint64_t kMostDropBytes = std::uint64_t{200} << 20;

// The file name's extension lower-cased: the text after its last "."; none
// without a "." or when the last "." is the name's first character.
std::optional<std::string> extension_of(std::string_view file_name);
// Whether the name's extension is one the form takes.
bool allowed_name(std::string_view file_name);
// A chip's size text: "{} KB" up to 1 MiB (rounded down), else "{} MB" with
// one decimal (half up).
std::string size_text(std::uint64_t bytes);

// The test a form reports on: its id and its title.
struct Prefill {
  std::string id;
  std::string title;
};
using OnSent = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>>;

// What the form's closures share: the kind, the attached files and the
// nodes they touch; and the report a send made whose files did not all go,
// which the next send finishes.
struct Form {
  std::optional<Prefill> prefill;
  OnSent on_sent;
  std::string kind;
  std::vector<fs::path> files;
  std::optional<std::string> report;
  NodeId title, area, text, status, send, drop, drop_message, chips;
};
using FormPtr = std::shared_ptr<Form>;

// A form's state: the kind "broken" for a test, else "bug".
FormPtr make_form(std::optional<Prefill> prefill, OnSent on_sent);
// Builds the form and gives its root; `on_sent` runs after each report that
// reached the service.
NodeId page(dori_ui::ui::Ui& ui, std::optional<Prefill> prefill, OnSent on_sent);
// The form's nodes and handlers over its state.
NodeId build(dori_ui::ui::Ui& ui, const FormPtr& form);

// ---- Attachments -------------------------------------------------------------

// One chip per listed file; a chip's click removes its file.
void render_chips(dori_ui::ui::Ui& ui, const FormPtr& form);
// Removes every entry equal to the path, then redraws.
void remove_attachment(dori_ui::ui::Ui& ui, const FormPtr& form, const fs::path& path);
// "Browse files...": several files of the allowed kinds.
void browse_files(dori_ui::ui::Ui& ui, const FormPtr& form);
// "Add a Dori clip...": the dialog opens in the newest clips folder.
void pick_clip(dori_ui::ui::Ui& ui, const FormPtr& form);
// "Paste screenshot": the clipboard's picture, read off the UI thread.
void paste_screenshot(dori_ui::ui::Ui& ui, const FormPtr& form);
// A dialog's answer: appended while fewer than ten are listed; the browse
// dialog's answer is logged.
void add_chosen(dori_ui::ui::Ui& ui, const FormPtr& form, const std::vector<std::string>& chosen, bool logged);
// The newest `dori-clips` folder of the profiles; none without one.
std::optional<fs::path> newest_clips_folder(const fs::path& data_dir);
// The dropped files: those of an allowed kind and size appended (at most
// ten, none twice), the others counted and said.
void on_files_dropped(dori_ui::ui::Ui& ui, const FormPtr& form, const std::vector<fs::path>& paths);
// Writes a pasted picture's PNG bytes to a new private file
// "dori-screenshot-{}.png" in the user's runtime (else temporary) folder;
// its path, none when it could not be written. Worker threads.
std::optional<fs::path> write_screenshot(const std::vector<std::uint8_t>& png);
// A pasted screenshot's file appended (also past ten) and logged.
void add_screenshot(dori_ui::ui::Ui& ui, const FormPtr& form, const fs::path& file, std::uint32_t width,
                    std::uint32_t height);

// ---- Sending --------------------------------------------------------------------

// The report's keys the form gives, in the service's order (the worker adds
// `minecraft` and the logs).
dori_core::Json report_body(dori_ui::ui::Ui& ui, const Form& form, const std::string& version);
// The profile started last (quick-launch records) its game version; none
// without one.
std::optional<std::string> last_game_version(const fs::path& data_dir);
// The action of "Send report".
void send(dori_ui::ui::Ui& ui, const FormPtr& form);

}  // namespace dori_launcher::screens::tester::report
