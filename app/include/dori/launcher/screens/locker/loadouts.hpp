#pragma once
// The player's saved looks: config/loadouts.json, shared by every account
// of this machine, and the name of the look worn now in each account's
// loadout-active.txt. A look is captured from the cosmetics stores, worn
// back into them, and the worn one follows later changes of the outfit.
// Reading, matching, wearing, saving, capturing and the sync run on the
// looks thread, one after another; the UI thread only builds the card's
// chips from what it found.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <functional>
#include <string_view>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/json.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}

namespace dori_launcher::screens::locker::loadouts {

using TextMap = std::map<std::string, std::string>;
using NumberMap = std::map<std::string, std::int32_t>;

// Every field may be absent; absent differs from empty. Declared in the
// order the file writes them.
struct Loadout {
  std::optional<std::string> name{};
  std::optional<std::string> cape{};
  std::optional<std::string> wings{};
  std::optional<std::string> aura{};
  std::optional<dori_core::data::wings::WingLook> wings_settings{};
  std::optional<dori_core::data::auras::AuraLook> aura_settings{};
  std::optional<std::string> name_style{};
  std::optional<bool> name_style_on{};
  std::optional<TextMap> wear{};
  std::optional<NumberMap> wear_colors{};
  std::optional<NumberMap> wear_offsets{};
  std::optional<NumberMap> wear_depths{};
  std::optional<std::string> kill_fx{};
  std::optional<std::string> skin{};
  std::optional<TextMap> extras{};

  // The outfit worn now under `name`; only reads.
  static Loadout capture(const dori_core::Env& env, const std::string& name);
};

// Field by field; a NaN float equals nothing.
bool same_look(const Loadout& a, const Loadout& b);

// The file form of a list and the list of a file form (empty on any fault).
std::string file_text(const std::vector<Loadout>& looks);
std::vector<Loadout> parse(std::string_view text);
// Whether the text reads as a list of looks.
bool readable(std::string_view text);

std::filesystem::path path(const std::filesystem::path& data_dir);
// The saved list (empty without a file); none when what stands there does
// not read: no regular file (a FIFO, a device or a link is never waited on
// or followed), over 2 MiB or 5,000 looks, or no list.
std::optional<std::vector<Loadout>> read_list(const std::filesystem::path& data_dir);
// read_list, or an empty list.
std::vector<Loadout> load(const std::filesystem::path& data_dir);
// Writes the whole list atomically. A regular file there that does not read
// (past the limits too) is first kept as loadouts.json.bad.
dori::Status save(const std::filesystem::path& data_dir, const std::vector<Loadout>& looks);

// (seconds, nanoseconds, size) of the account's loadout-active.txt.
struct Stamp {
  std::int64_t seconds = 0;
  std::int64_t nanos = 0;
  std::uintmax_t size = 0;
  bool operator==(const Stamp&) const = default;
};
std::optional<Stamp> active_stamp(const std::filesystem::path& data_dir);
// Writes the name as it is (empty clears) and remembers it with its stamp.
dori::Status set_active(const std::filesystem::path& data_dir, const std::string& name);
// The current account's active name, trimmed; read only when its stamp moved.
std::string active_name(const std::filesystem::path& data_dir);

// The ten wear slots that hold an item now.
TextMap current_wear(const std::filesystem::path& data_dir);
// The skin a worn look is putting on, else the skin library's equipped one.
std::optional<std::string> equipped_skin(const std::filesystem::path& data_dir);
void set_skin_override(const std::optional<std::string>& skin);

struct WearOutcome {
  // The skin to upload, if one is due.
  std::optional<dori_core::data::skin_library::Skin> upload;
  // The first store write that failed.
  std::optional<dori::Error> failure;
};
// Writes the look into the stores, one after another (a failed write leaves
// its part as it was and the next goes on), with the active name cleared
// meanwhile and set to the look's at the end when every write worked. With
// the wallet known, an item the account does not own stays as it is (the
// owner account wears all); a cloak is owned when it is wearable.
WearOutcome wear_into_stores(const dori_core::Env& env, const Loadout& look);

// Rewrites the active saved look when the outfit differs from it.
void sync_active(const dori_core::Env& env);

// The one thread ("dori-looks") of the saved looks' record work.
widgets::WorkerPool& looks_thread();
bool on_looks_thread();
// Runs the sync on the looks thread after the work queued there; a sync
// still waiting takes the later requests along.
void queue_sync(const dori_core::Env& env);

// Forgets what the saved looks remember (a test's fresh start).
void reset_local_state();

}  // namespace dori_launcher::screens::locker::loadouts
