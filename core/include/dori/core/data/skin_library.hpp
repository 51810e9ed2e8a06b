#pragma once
// The skin library: the player's own skins, one PNG per skin in skins/ with
// the index skins/library.json (newest first, and the skin last put on the
// account); adding a picture or the skin a named player wears; uploading a
// saved skin to the Minecraft services. Files and network: worker threads
// only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/data/change_signal.hpp"
#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core::data::skin_library {

struct Skin {
  std::optional<std::string> id;  // 32 lower-case hex digits; names the picture
  std::optional<std::string> name;
  bool slim = false;
  std::int64_t added = 0;  // milliseconds since the epoch
  Json extra = Json::object();  // other members, kept in order
  bool operator==(const Skin&) const = default;
};

struct Library {
  std::vector<Skin> skins;
  std::optional<std::string> equipped_id;
  Json extra = Json::object();
  bool operator==(const Library&) const = default;
};

// A skin picture is at most this large.
inline constexpr std::size_t kMaxSkinBytes = 2u << 20;

// Notified after set_equipped saved.
ChangeSignal& changed();

// The index with every skin whose picture is gone left out; empty when the
// file is missing, is no regular file (never waited on), holds over 1 MiB or
// anything in it has the wrong form. No lock.
Library load(const std::filesystem::path& data_dir);
// Writes the index (indented, & ' < = > escaped), atomically. No lock.
dori::Status save(const std::filesystem::path& data_dir, const Library& library);
std::vector<Skin> skins(const std::filesystem::path& data_dir);
std::optional<std::string> equipped_id(const std::filesystem::path& data_dir);
dori::Status set_equipped(const std::filesystem::path& data_dir, const Skin& skin);
// skins/{id}.png.
std::filesystem::path skin_file(const std::filesystem::path& data_dir, const Skin& skin);
// The bytes of the skin's picture when skin_file is a regular file of at most
// kMaxSkinBytes: a link in its place, a FIFO (never waited on) or a device
// is refused, and no more than the cap is read.
dori::Result<std::string> read_picture(const std::filesystem::path& data_dir, const Skin& skin);
bool has_file(const std::filesystem::path& data_dir, const Skin& skin);

// Takes the skin (every entry of its id) out of the list, and off the
// equipped place when it was there, then removes its picture: the list is
// saved first, so a failure never leaves an entry without its file.
dori::Status remove(const std::filesystem::path& data_dir, const Skin& skin);
// Saves a 64 x 64 (or 64 x 32) picture as a new skin, first in the list.
dori::Result<Skin> add(const std::filesystem::path& data_dir, std::string_view name, const std::string& png, bool slim);
// Saves the skin the player of that name (or id) wears.
dori::Result<Skin> add_from_player(const std::filesystem::path& data_dir, std::string_view player);
// Puts the saved skin on the account; the access token goes only to the
// Minecraft services.
dori::Status upload(const std::filesystem::path& data_dir, const Skin& skin, const std::string& access_token,
                    const std::string& player_uuid);

struct ProfileAnswer {
  std::uint16_t status = 0;
  std::string body;  // invalid UTF-8 replaced; empty past 10 MiB
};
// One GET of a profile service (15 s).
dori::Result<ProfileAnswer> profile_get(const std::string& url);

// The skin texture named by a session-server profile: none when the player
// wears the default skin; "no properties", "no value", "bad texture data",
// the parser's message or "no url" when the profile is unusable.
struct ProfileSkin {
  std::string url;
  bool slim = false;  // `metadata`.`model` is "slim"
};
dori::Result<std::optional<ProfileSkin>> profile_skin_texture(const Json& profile);
// Every "http://" as "https://".
std::string https_url(std::string_view text);
// Where a texture address is fetched from: its path at the texture origin
// (the skin_textures endpoint, which must be https or this machine), and
// only when the address names the texture host.
std::optional<std::string> texture_address(std::string_view url);
// A player name as Mojang allows it: 1 to 16 of A-Z, a-z, 0-9 and "_".
bool is_player_name(std::string_view name);

}  // namespace dori_core::data::skin_library
