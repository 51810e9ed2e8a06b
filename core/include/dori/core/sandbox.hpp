#pragma once
// The start file of the game wrapper mode (`--dori-sandbox sandbox.json`):
// the Java command of one sandboxed game.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dori/result.hpp"

namespace dori_core::sandbox {

struct Start {
  std::string java;                        // the Java executable
  std::vector<std::string> args;           // everything after the executable
  std::string game_dir;                    // the only folder the game may change
  std::map<std::string, std::string> env;  // extra environment, by name
};

// The compact JSON object with the keys java, args, game_dir, env in order.
std::string to_json(const Start& start);

// Reads a start file's text: an object with all four keys (each once; other
// keys skipped) or an array of the four values in order.
dori::Result<Start> parse_start(std::string_view text);

}  // namespace dori_core::sandbox
