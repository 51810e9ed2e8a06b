#pragma once
// The per-account name-style.json: the chosen name style and whether it is
// shown. Read afresh at every call; written atomically.

#include <filesystem>
#include <optional>

#include "dori/core/json.hpp"
#include "dori/core/shared/name_style.hpp"
#include "dori/result.hpp"

namespace dori_core::data::name_style {

using shared::name_style::NameStyle;

// {"enabled": ..., "style": "{text form}"} in compact text.
dori::Status save(const std::filesystem::path& data_dir, const NameStyle& style, bool enabled);
// The saved style, else the default style.
NameStyle style(const std::filesystem::path& data_dir);
// "enabled" as JSON true or the text "true" in any case.
bool enabled(const std::filesystem::path& data_dir);
// The file's object; none when it is missing or not a JSON object.
std::optional<Json> read_file(const std::filesystem::path& data_dir);

}  // namespace dori_core::data::name_style
