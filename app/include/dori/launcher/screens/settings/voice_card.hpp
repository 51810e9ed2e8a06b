#pragma once
// The Settings page's voice card: the devices, volumes, talk mode, gate and
// filters, each stored in both voice files and handed to a running voice
// session at once. UI thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/core/json.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::voice_settings {

// Appends the card ("Voice chat" and its rows) to `page`, showing `values`
// (effective_config(), read beside the UI thread).
dori_ui::node::NodeId voice_card(dori_ui::ui::Ui& ui, dori_ui::node::NodeId page, const dori_core::Json& values);

// The JSON object of {data folder}/config/{name}; an empty object for a
// missing, unreadable or broken file or another JSON type; the keys still
// on their way to the file laid over. Blocks briefly.
dori_core::Json read_config_json(std::string_view name);
// The same in the folder `config`; any thread.
dori_core::Json read_config_json(const std::filesystem::path& config, std::string_view name);

// The effective voice values: launcher-voice.json with voice.json's keys
// laid over it.
dori_core::Json effective_config();
// The same of the voice files in the folder `config`; any thread.
dori_core::Json effective_config(const std::filesystem::path& config);

// A stored device key's device: a non-empty string names one; anything
// else is the system's default.
std::optional<std::string> saved_device(const dori_core::Json& value);

// The device combo of one direction at the current device ("System
// default" for none); the devices are listed on a worker and the saved one
// stays offered when it is not plugged in. A pick saves inputDevice or
// outputDevice, "System default" as "".
dori_ui::node::NodeId device_combo(dori_ui::ui::Ui& ui, bool input, const std::optional<std::string>& current);

// A slider from `min` to `max` at `value` and its label; each change shows
// the formatted value at once and the key is saved 250 ms after the last
// change (a non-finite value as null).
using Formatter = std::string (*)(double);
std::pair<dori_ui::node::NodeId, dori_ui::node::NodeId> slider_row(dori_ui::ui::Ui& ui, Formatter format,
                                                                     std::string key, double min, double max,
                                                                     double value);

// A check box at `selected` that saves the key as a boolean on change.
dori_ui::node::NodeId check_box(dori_ui::ui::Ui& ui, bool selected, std::string key);

// The talk mode combo's pick: pushToTalk saved as whether it reads "Push to
// talk".
void talk_mode_changed(dori_ui::ui::Ui& ui, dori_ui::node::NodeId combo);

// "{} dB" and "{}%" of the value rounded half away from zero, clamped to
// 32 bits (NaN: 0).
std::string format_db(double value);
std::string format_percent(double value);

// Sets one voice setting on the live session (when there is one) and hands
// the change to a live connection; voice.json takes the key and
// launcher-voice.json the live record on voice::file_writes' thread, where
// a failed write is logged.
void save(const std::string& key, const dori_core::Json& value);

}  // namespace dori_launcher::screens::voice_settings
