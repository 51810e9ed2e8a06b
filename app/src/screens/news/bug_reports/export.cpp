// The board's exports: the JSON writer staff copy and export with, one
// report into a file, and every open report fetched in full into one file.
// Files are written whole through a temporary file beside them, so a
// failed write leaves no half file.

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/files/files.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/bug_reports.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/news/view/limits.hpp"

namespace dori_launcher::screens::news::bug_reports {

using dori_ui::ui::Ui;
namespace fs = std::filesystem;

namespace {

void show_export_failure(Ui& ui, NodeId button, const std::string& failure) {
  ui.set_text(button, "Export failed");
  ui.set_tooltip(button, dori_ui::ui::Tooltip::make(failure.empty() ? "Something went wrong" : failure));
}

}  // namespace

std::string pretty_json(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

std::string report_file_name(std::string_view id) {
  std::string safe(id);
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || byte < 0x20 || byte == 0x7f) c = '_';
  }
  return "dori-report-" + safe + ".json";
}

std::optional<std::string> export_folder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  const fs::path downloads = fs::path(home) / "Downloads";
  dori::thread::note_blocking("bug_reports::export_folder", downloads.native());
  std::error_code ec;
  if (fs::is_directory(downloads, ec)) return downloads.string();
  return std::string(home);
}

std::vector<std::string> open_ids(const std::vector<Json>& reports) {
  std::vector<std::string> ids;
  for (const Json& record : reports) {
    if (is_open(record)) ids.push_back(news_ui::text_key(record, "id").value_or(""));
  }
  return ids;
}

std::string open_reports_file_name(std::int64_t now_ms) {
  const auto t = static_cast<std::time_t>(now_ms / 1000);
  std::tm local{};
  char date[16] = "";
  if (localtime_r(&t, &local)) std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return std::string("dori-open-reports-") + date + ".json";
}

void export_open_reports(Ui& ui, const BoardPtr& board, NodeId button) {
  std::vector<std::string> ids = open_ids(board->reports);
  if (ids.empty()) {
    ui.set_text(button, "Nothing open");
    return;
  }
  ask_export_path(ui, open_reports_file_name(dori::clock::now_millis()),
                  [ids = std::move(ids), button](Ui& u, std::string path) { export_to(u, ids, std::move(path), button); });
}

void ask_export_path(Ui& ui, std::string file_name, dori_ui::filechooser::DonePath chosen) {
  // Where to start is looked up on a worker: a click never waits on the disk.
  widgets::background(
      ui, [] { return export_folder(); },
      [file_name = std::move(file_name), chosen = std::move(chosen)](Ui& u, const std::optional<std::string>& folder) {
        dori_ui::filechooser::ChooserSpec spec("Export reports");
        spec.file_name(file_name);
        spec.filter("JSON", {"*.json"});
        if (folder) spec.folder(*folder);
        dori_ui::filechooser::show_save_dialog(u, spec, chosen);
      });
}

void export_to(Ui& ui, std::vector<std::string> ids, std::string path, NodeId button) {
  ui.set_disable(button, true);
  ui.set_text(button, "Exporting...");
  kit::run(
      ui,
      [client = app::news_client(*app::app()), ids = std::move(ids), path = std::move(path)]() -> kit::Outcome<std::size_t> {
        if (!client) return std::string(view::kUnreachable);
        Json all = Json::array();
        for (const std::string& id : ids) {
          auto reply = dori_net::social::reports::get(*client, id);
          if (!reply) return std::move(reply.error().message);
          all.push_back(std::move(*reply));
        }
        if (dori::Status written = dori_core::files::write_atomic(path, pretty_json(all)); !written) {
          return written.error().text();
        }
        return ids.size();
      },
      [button](Ui& u, std::size_t count) {
        u.set_disable(button, false);
        u.set_text(button, "Exported " + std::to_string(count));
      },
      [button](Ui& u, const std::string& failure) {
        u.set_disable(button, false);
        show_export_failure(u, button, failure);
      });
}

}  // namespace dori_launcher::screens::news::bug_reports
