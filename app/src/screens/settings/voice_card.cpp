/*
 * Builds the voice chat settings card and carries changes of its controls to voice.json and to a
 * running voice session. The JSON key ties the parts together: it picks the value a control shows,
 * the entry that save writes and, where set_live knows it, the live field. effective_config
 * supplies the shown values by laying voice.json over launcher-voice.json. save first queues the
 * file edit, then changes the live config if there is a session. Bad or missing values fall back
 * to defaults at the point of use, so readers of the files report no errors.
 */
#include "dori/launcher/screens/settings/voice_card.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/settings/mic_test.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/social/party/voice_card.hpp"
#include "dori/launcher/voice/change.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/debounce.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::voice_settings {

using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
using social::party::kSystemDefault;

namespace {

// Far more than the few keys the voice files hold.
constexpr std::size_t kMaxConfigBytes = 1 << 20;
// Milliseconds a slider must rest before its value is saved, so that a drag doesn't queue a write
// for each movement.
constexpr double kSavePauseMs = 250;
constexpr const char* kVoiceActivity = "Voice activity";
constexpr const char* kPushToTalk = "Push to talk";

std::filesystem::path config_dir() { return app::app()->env().data_dir / "config"; }

// The object the bytes hold; none when they hold no object.
std::optional<Json> object_of(const std::string& bytes) {
  // Valid JSON that isn't an object, such as a list or a number, also counts as none. save uses
  // the same test on the bytes it writes.
  dori::Result<Json> parsed = dori_core::parse_json(bytes);
  if (!parsed || !parsed.value().is_object()) return std::nullopt;
  return std::move(parsed).value();
}

// Gives an empty object when the file is missing, unreadable, larger than 1 MiB or not a JSON
// object, so callers can look up keys without error handling.
dori_core::Json object_in(const std::filesystem::path& path) {
  const dori::thread::AllowBlocking small_config_record;
  const dori::Result<std::string> text = dori_core::files::read_file(path);
  if (!text || text.value().size() > kMaxConfigBytes) return Json::object();
  return object_of(text.value()).value_or(Json::object());
}

// Converts nothing: 1 or "true" gives the fallback, as a missing value does.
bool flag(const Json& value, bool fallback) { return value.is_boolean() ? value.get<bool>() : fallback; }

// Limits the result to the range. For the threshold (-80 to 0, fallback -45), 12 becomes 0, -200
// becomes -80 and a text becomes -45.
float number(const Json& value, float fallback, float low, float high) {
  const double n = value.is_number() ? value.get<double>() : fallback;
  return static_cast<float>(std::clamp(n, static_cast<double>(low), static_cast<double>(high)));
}


// Sets the live setting the key names; keys the session does not use
// change nothing.
void set_live(voice::VoiceConfig& c, const std::string& key, const Json& value) {
  // The fallbacks and ranges here match the ones voice_card shows. Change them together, or the
  // card and the session disagree about a missing value. pushToTalk, noiseSuppression and
  // echoCancellation have no branch, so they reach only the file.
  if (key == "enabled") c.enabled = flag(value, true);
  else if (key == "limiter") c.limiter = flag(value, true);
  else if (key == "highPass") c.high_pass = flag(value, true);
  else if (key == "autoSensitivity") c.auto_sensitivity = flag(value, true);
  else if (key == "muted") c.muted = flag(value, false);
  else if (key == "deafened") c.deafened = flag(value, false);
  else if (key == "threshold") c.threshold = number(value, -45, -80, 0);
  else if (key == "inputVolume") c.input_volume = number(value, 1, 0, 2);
  else if (key == "outputVolume") c.output_volume = number(value, 1, 0, 2);
  else if (key == "inputDevice") c.input_device = saved_device(value);
  else if (key == "outputDevice") c.output_device = saved_device(value);
}

// Whole number as text, with halves rounded away from zero: -44.5 gives "-45".
std::string rounded(double value) {
  // NaN has to be caught here, because clamp would pass it on to the cast.
  if (std::isnan(value)) return "0";
  // Casting a double outside the int32 range is undefined behaviour, so the value is limited
  // first. Infinity ends at the limit.
  const double r = std::clamp(std::round(value), static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                              static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  return std::to_string(static_cast<std::int32_t>(r));
}

// "System default", the listed names, and the saved name when none of them
// is it byte for byte.
std::vector<std::string> combo_items(const std::vector<std::string>& listed, const std::optional<std::string>& saved) {
  // The saved name is kept in the list even when the device is unplugged, so the box can still
  // show it. With "A" listed and "B" saved the items are the default, "A" and "B"; with "A" saved,
  // "A" appears once.
  std::vector<std::string> items{kSystemDefault};
  items.insert(items.end(), listed.begin(), listed.end());
  if (saved && std::find(listed.begin(), listed.end(), *saved) == listed.end()) items.push_back(*saved);
  return items;
}

}  // namespace

// No name means the system default. An empty text, which device_combo saves for that entry, gives
// none, and so does a missing or non-text value.
std::optional<std::string> saved_device(const Json& value) {
  if (value.is_string() && !value.get_ref<const std::string&>().empty()) return value.get<std::string>();
  return std::nullopt;
}

Json read_config_json(std::string_view name) { return read_config_json(config_dir(), name); }

Json read_config_json(const std::filesystem::path& config, std::string_view name) {
  const std::filesystem::path path = config / std::string(name);
  // Reads go through the same file_writes() object and path that save queues its edits on;
  // object_in is passed along as the way to load the file.
  return voice::file_writes().read(path, [&path] { return object_in(path); });
}

Json effective_config() { return effective_config(config_dir()); }

Json effective_config(const std::filesystem::path& config) {
  Json values = read_config_json(config, "launcher-voice.json");
  const Json over = read_config_json(config, "voice.json");
  // voice.json wins for each top-level key, and its value replaces the other whole, without
  // merging nested objects. If launcher-voice.json has limiter true and voice.json has it false,
  // the result is false.
  for (const auto& [key, value] : over.items()) values[key] = value;
  return values;
}

std::string format_db(double value) { return rounded(value) + " dB"; }

// Takes a factor, not a percentage: 1.5 gives "150%".
std::string format_percent(double value) { return rounded(value * 100) + "%"; }

void save(const std::string& key, const Json& value) {
  const std::filesystem::path path = config_dir() / "voice.json";
  // Holds its own copies of key and value, since the queued work can run after save has returned.
  const auto edit = [key, value](Json& stored) { stored[key] = value; };
  voice::file_writes().queue(path, edit, [path, edit] {
    // The file is read again when the write runs and only this key is changed, so other entries in
    // it survive.
    Json stored = object_in(path);
    edit(stored);
    // With the replace handler, bytes that aren't valid UTF-8 are substituted; by default dump
    // would throw on them. The check passed along accepts only bytes that read back as an object.
    if (const dori::Status written = voice::write_config_file(
            path, stored.dump(2, ' ', false, Json::error_handler_t::replace),
            [](const std::string& bytes) { return object_of(bytes).has_value(); }, kMaxConfigBytes);
        !written) {
      log_warn("[voice] couldn't save voice.json", written.error());
    }
  });
  // Without a session the file edit is all there is to do. With one, the live change doesn't wait
  // for the outcome of the write.
  const std::shared_ptr<voice::VoiceShared> shared = voice::current();
  if (!shared) return;
  voice::change_config(shared, [&key, &value](voice::VoiceConfig& c) { set_live(c, key, value); });
}

NodeId device_combo(Ui& ui, bool input, const std::optional<std::string>& current) {
  const NodeId combo = ui.combo_box({});
  ui.set_pref_width(combo, 210);
  ui.set_min_width(combo, 0);
  // Shows the saved choice at once; the device list arrives later from the background.
  ui.set_combo_value(combo, current.value_or(kSystemDefault));
  const voice::Direction direction = input ? voice::Direction::Input : voice::Direction::Output;
  const std::shared_ptr<voice::VoiceShared> shared = voice::current();
  // Setting the listed items picks an entry too: that is no choice to save.
  auto filling = std::make_shared<bool>(false);
  // The names are fetched off to the side and the box is filled when they come. Without a session
  // the lookup gets a null audio.
  widgets::background(
      ui, [audio = shared ? shared->audio : nullptr, direction] { return voice::device_names(audio, direction); },
      [combo, current, filling](Ui& u, std::vector<std::string> names) {
        // The page may have been closed while the names were being fetched.
        if (!u.live(combo)) return;
        *filling = true;
        u.set_items(combo, combo_items(names, current));
        // Filling the list can move the selection, so the saved choice is set again while
        // `filling` is still true.
        u.set_combo_value(combo, current.value_or(kSystemDefault));
        *filling = false;
      });
  widgets::on_action(ui, combo, [combo, input, filling](Ui& u) {
    const auto value = u.combo_value(combo);
    // `filling` is shared by the two callbacks, so a pick made by the fill above ends here and
    // isn't written to the file.
    if (!value || *filling) return;
    save(input ? "inputDevice" : "outputDevice", *value == kSystemDefault ? std::string() : std::string(*value));
  });
  return combo;
}

// Returns the slider and its label for the caller to place. The label follows each change at once,
// while saving waits for the pause.
std::pair<NodeId, NodeId> slider_row(Ui& ui, Formatter format, std::string key, double min, double max,
                                     double value) {
  const NodeId slider = ui.slider(min, max, value);
  ui.set_pref_width(slider, 130);
  ui.set_min_width(slider, 130);
  const NodeId label = widgets::text_label(ui, "t-mono", format(value));
  ui.set_min_width(label, 52);
  ui.set_alignment(label, dori_ui::css::Pos::CenterRight);
  ui.on(slider, dori_ui::event::kValueChanged,
        [label, format](Ui& u, NodeId s) { u.set_text(label, format(u.slider_value(s))); });
  widgets::after_pause(ui, slider, dori_ui::event::kValueChanged, kSavePauseMs,
                       std::make_shared<const std::function<void(Ui&)>>([slider, key = std::move(key)](Ui& u) {
                         // The slider may be removed during the pause, and then its value can't be
                         // read.
                         if (!u.live(slider)) return;
                         const double now = u.slider_value(slider);
                         // JSON has no NaN or infinity. A null is stored instead, and since it is
                         // not a number, later reads take the default.
                         save(key, std::isfinite(now) ? Json(now) : Json(nullptr));
                       }));
  return {slider, label};
}

NodeId check_box(Ui& ui, bool selected, std::string key) {
  const NodeId box = ui.check_box("");
  // Set before the action handler is attached, so showing the stored state doesn't save it again.
  ui.set_selected(box, selected);
  widgets::on_action(ui, box,
                     [box, key = std::move(key)](Ui& u) { save(key, Json(widgets::is_selected(u, box))); });
  return box;
}

void talk_mode_changed(Ui& ui, NodeId combo) {
  const auto value = ui.combo_value(combo);
  // No selection counts as voice activity. set_live ignores this key, so the choice changes only
  // the file.
  save("pushToTalk", Json(value && *value == kPushToTalk));
}

NodeId voice_card(Ui& ui, NodeId page, const Json& values) {
  // A missing key gives a null, which the helpers below turn into their defaults. The check also
  // avoids indexing a const object with a key it lacks, which the JSON library doesn't allow.
  const auto value = [&values](const char* key) { return values.contains(key) ? values[key] : Json(); };
  // Switches read through this are on unless the stored value is a plain false.
  const auto on = [&value](const char* key) { return flag(value(key), true); };
  const auto amount = [&value](const char* key, double fallback) {
    const Json v = value(key);
    return v.is_number() ? v.get<double>() : fallback;
  };

  const NodeId card = ui.vbox({widgets::text_label(ui, "settings-card-title", "Voice chat")}, 2);
  ui.add_class(card, "settings-card");
  const auto add = [&ui, card](const char* title, const char* hint, const std::vector<NodeId>& controls) {
    settings::row(ui, card, title, hint, std::nullopt, controls);
  };
  const auto slider = [&ui, &add](const char* title, const char* hint, Formatter format, const char* key, double min,
                                  double max, double at) {
    const auto [s, label] = slider_row(ui, format, key, min, max, at);
    add(title, hint, {s, label});
  };

  add("Voice chat", "Join a party and you're in voice - in the launcher and in the game",
      {check_box(ui, on("enabled"), "enabled")});
  add("Input device", "Your microphone", {device_combo(ui, true, saved_device(value("inputDevice")))});
  add("Output device", "Speakers or headphones", {device_combo(ui, false, saved_device(value("outputDevice")))});
  // Volumes are factors from 0 to 2, shown as 0% to 200%, and 1 leaves the sound unchanged.
  slider("Input volume", "How loud your microphone is (100% = unchanged)", format_percent, "inputVolume", 0, 2,
         amount("inputVolume", 1));
  slider("Output volume", "How loud everybody else is", format_percent, "outputVolume", 0, 2,
         amount("outputVolume", 1));
  const NodeId talk = ui.combo_box({kVoiceActivity, kPushToTalk});
  ui.set_pref_width(talk, 150);
  ui.set_combo_value(talk, flag(value("pushToTalk"), false) ? kPushToTalk : kVoiceActivity);
  widgets::on_action(ui, talk, [talk](Ui& u) { talk_mode_changed(u, talk); });
  add("Talk mode",
      "Push to talk uses the key you set in the game's voice menu (V); in the launcher you always use voice activity",
      {talk});
  add("Automatic sensitivity", "The gate follows the noise in your room",
      {check_box(ui, on("autoSensitivity"), "autoSensitivity")});
  // Stored in dB; range and default are those set_live applies to the session.
  slider("Voice threshold", "Used when automatic sensitivity is off: louder than this opens the microphone", format_db,
         "threshold", -80, 0, amount("threshold", -45));
  add("Noise suppression", "Takes fans, hiss and hum out of your microphone (in the game)",
      {check_box(ui, on("noiseSuppression"), "noiseSuppression")});
  add("Echo cancellation", "Keeps your friends' voices from coming back through your microphone (in the game)",
      {check_box(ui, on("echoCancellation"), "echoCancellation")});
  add("Rumble filter", "A 90 Hz high-pass on your microphone: desk thumps, mains hum",
      {check_box(ui, on("highPass"), "highPass")});
  add("Loudness limiter", "Loud volume settings bend softly instead of crackling",
      {check_box(ui, on("limiter"), "limiter")});
  const std::shared_ptr<MicRow> test = mic_row(ui);
  add("Microphone test", "Speak and watch the bar - nothing is sent to anyone", {test->bar, test->button});
  // The card joins the page only after its rows are built, behind what the page already holds.
  ui.insert_child(page, Ui::kEnd, card);
  return card;
}

}  // namespace dori_launcher::screens::voice_settings
