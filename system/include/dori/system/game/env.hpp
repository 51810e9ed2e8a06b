#pragma once
// The environment a game starts with: the launcher's own, the prepared
// variables it lacks, and Java's option variables without heap settings.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dori_system::game {

// Splits the value of a Java option variable into options: white space
// outside quotes ends an option; a quoted run (" or ') keeps its quotes.
std::vector<std::string> split_java_options(std::string_view value);

// The launcher's environment ("NAME=value" entries).
std::vector<std::string> own_environment();

// `own` with every prepared variable it does not define added, and the
// memory options taken out of _JAVA_OPTIONS, JDK_JAVA_OPTIONS and
// JAVA_TOOL_OPTIONS (a variable left empty is removed); each variable that
// loses options is named in one INFO line.
std::vector<std::string> game_environment(std::vector<std::string> own,
                                          const std::map<std::string, std::string>& prepared);

}  // namespace dori_system::game
