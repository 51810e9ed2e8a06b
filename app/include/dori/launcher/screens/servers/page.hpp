#pragma once
// The Servers page: the discover section, the saved servers as cards with
// live status, search, "Refresh all", and the side column with the friends
// panel. Rebuilt from config/servers.json after every change; the file is
// read and written on workers.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/play_target.hpp"
#include "dori/launcher/screens/servers/card.hpp"
#include "dori/launcher/widgets/field_draft.hpp"
#include "dori/result.hpp"

namespace dori_launcher::screens::servers {

// The host alone on port 25565, else "host:port".
inline std::string server_address(const dori_core::settings::SavedServer& server) { return app::server_key(server); }

// "{name} {address}" lower-cased with the full Unicode rules.
std::string search_text(const dori_core::settings::SavedServer& server);
struct SearchEntry {
  NodeId card;
  std::string text;
};
using SearchIndex = std::vector<SearchEntry>;
// Shows the cards whose search text holds the trimmed, lower-cased query
// (every card for a blank one); hidden cards take no room.
void filter_cards(dori_ui::ui::Ui& ui, const SearchIndex& index, std::string_view query);

// The search as the player left it, and the field it was read from: a page
// built over itself gives its new field the text, selection and focus; a
// visit from another page starts with the text alone. UI thread.
struct KeptSearch {
  widgets::FieldDraft draft;
  NodeId field;
};
KeptSearch& kept_search();

// "{n} saved server(s) with live status".
std::string count_text(std::size_t count);
// The side column shows on a body wider than 1000.
bool side_column_shown(double body_width);
// Runs a snapshot of the refresh actions in card order.
void refresh_all(dori_ui::ui::Ui& ui, const Refreshers& refreshers);

// What a server dialog's fields give.
struct FormValues {
  std::string name;
  std::string host;
  std::int32_t port = 25565;
  std::optional<std::string> instance_id;
};
// The port field as a signed 32-bit number (a leading "+" or "-"); 25565
// when empty, unreadable or out of range.
std::int32_t field_port(std::string_view text);
// Reads the fields: nothing when the trimmed address is empty. Combo item
// k >= 1 picks profile k - 1.
std::optional<FormValues> form_values(std::string_view name, std::string_view address, std::string_view port,
                                      std::optional<std::size_t> selected,
                                      const std::vector<dori_core::instance::Instance>& profiles);

// The server the fields describe, its address split into host and port.
dori_core::settings::SavedServer entered_server(const FormValues& values);
// Appends a new server with a fresh id, its address normalised.
dori::Status add_server(const std::filesystem::path& data_dir, const FormValues& values);
// Stores the edited server (its id and other keys kept) over its entries.
dori::Status edit_server(const std::filesystem::path& data_dir, dori_core::settings::SavedServer server,
                         const FormValues& values);
// Drops every entry with the server's id; entries without id stay.
dori::Status remove_server(const std::filesystem::path& data_dir, const std::optional<std::string>& id);

// A change of config/servers.json, made on a worker.
using ServerChange = std::function<dori::Status(const std::filesystem::path& data_dir)>;
// Makes the change on a worker; once it is done the Play data is read again
// and, with `rebuild` while the page is shown, the page is built anew with
// the servers as the change left them. A failure is logged as "Couldn't
// {doing}: {error}".
void change_servers(dori_ui::ui::Ui& ui, ServerChange change, std::string doing, bool rebuild);

// Builds the page and installs it as the App's content; the saved servers
// come in once a worker has read them.
void show(const app::AppPtr& app, dori_ui::ui::Ui& ui);
// The same with the saved servers as a save left them.
void show_saved(const app::AppPtr& app, dori_ui::ui::Ui& ui, std::vector<dori_core::settings::SavedServer> servers);

}  // namespace dori_launcher::screens::servers
