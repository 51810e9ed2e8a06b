// Writes the fuzz targets' binary seeds: mod jars, profile archives,
// pictures and name-server replies. The text seeds are written by hand.
//   dori_fuzz_seed_writer <repo>/fuzz/seeds

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codec_fixtures.hpp"
#include "dori/net/net/srv.hpp"
#include "net/fake_name_server.hpp"
#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace testing = dori_canvas::testing;
using dori_fuzz::ZipEntry;
using Bytes = std::vector<std::uint8_t>;

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

void mod_jars(const fs::path& dir) {
  const std::string inner = dori_fuzz::zip_bytes({{"fabric.mod.json", R"({"id":"inner_lib","version":"2.0"})"}});
  const std::string fabric = R"({"schemaVersion":1,"id":"examplemod","name":"Example","version":"1.0",
    "provides":["example"],"depends":{"fabricloader":">=0.15"},"mixins":["example.mixins.json"],
    "jars":[{"file":"META-INF/jars/inner.jar"},{"file":"META-INF/jars/inner.jar"}]})";
  const std::string toml = "[[mods]]\nmodId=\"forge_mod\"\n[[dependencies.forge_mod]]\nmodId=\"minecraft\"\n";
  dori_fuzz::put_file(dir / "fabric.jar", dori_fuzz::zip_bytes({{"fabric.mod.json", fabric, true},
                                                                  {"META-INF/jars/inner.jar", inner},
                                                                  {"com/example/mod/client/Main.class", "\xCA\xFE\xBA\xBE"},
                                                                  {"com/example/Other.class", ""},
                                                                  {"Root.class", ""}}));
  dori_fuzz::put_file(dir / "forge.jar", dori_fuzz::zip_bytes({{"META-INF/mods.toml", toml, true},
                                                                 {"META-INF/neoforge.mods.toml", toml},
                                                                 {"quilt.mod.json", R"({"quilt_loader":{"id":"q_mod"}})"}}));
  dori_fuzz::put_file(dir / "other_client.jar", dori_fuzz::zip_bytes({{"gg/dawn/Client.class", ""}}));
  dori_fuzz::put_file(dir / "empty.jar", dori_fuzz::zip_bytes({}));
}

void profile_archives(const fs::path& dir) {
  const std::string meta = R"({"mcVersion":"1.21.1","ramMinMb":1024,"ramMaxMb":4096,"extraJvmArgs":"-Xss2M"})";
  dori_fuzz::put_file(dir / "shared.zip",
                      dori_fuzz::zip_bytes({{"dori-profile.json", meta, true},
                                            {"mods/sodium.jar", "jar bytes"},
                                            {"mods/Sodium.jar", "same name in other letters"},
                                            {"resourcepacks/pack.zip", "pack", true},
                                            {"shaderpacks/shaders.zip", ""},
                                            {"config/sodium-options.json", "{}"},
                                            {"exported/config/iris.properties", "a=b"},
                                            {"loose.jar", "loose"},
                                            {"../outside.jar", "x"},
                                            {"mods/../../outside.jar", "x"},
                                            {"saves/world/level.dat", "not content"}}));
  dori_fuzz::put_file(dir / "array_metadata.zip",
                      dori_fuzz::zip_bytes({{"dori-profile.json", R"(["1.8.9",null,2048])"},
                                            {"a\\b\\c.jar", "backslashes"}}));
}

std::vector<std::uint32_t> pattern(std::uint32_t width, std::uint32_t height) {
  static const std::uint32_t colors[] = {0xFF3A7BD5, 0x80FF0000, 0x00000000, 0xFFFFFFFF, 0xFF2E8B57};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) out[y * width + x] = colors[(x / 8 + y / 8 * 3) % 5];
  return out;
}

void pictures(const fs::path& dir) {
  const auto small = pattern(3, 2);
  dori_fuzz::put_file(dir / "rgba.png", text(testing::encode_png(3, 2, small)));
  dori_fuzz::put_file(dir / "palette.png", text(testing::encode_png(3, 2, small, testing::PngKind::Palette)));
  dori_fuzz::put_file(dir / "gray.png", text(testing::encode_png(3, 2, small, testing::PngKind::Gray8)));
  dori_fuzz::put_file(dir / "rgba16_interlaced.png",
                      text(testing::encode_png(3, 2, small, testing::PngKind::Rgba16, true)));
  dori_fuzz::put_file(dir / "photo.jpg", text(testing::encode_jpeg(3, 2, small, 80)));
  dori_fuzz::put_file(dir / "gray.jpg", text(testing::encode_jpeg(3, 2, small, 50, true)));
  dori_fuzz::put_file(dir / "lossless.webp", text(testing::encode_webp_lossless(3, 2, small)));
  dori_fuzz::put_file(dir / "interlaced.gif",
                      text(testing::encode_gif(4, 4, 1, 1, 3, 2, {0, 1, 2, 1, 0, 2}, {0xFF0000, 0x00FF00, 0x0000FF},
                                               2, true)));
  dori_fuzz::put_file(dir / "skin.png", text(testing::encode_png(64, 64, pattern(64, 64))));
  dori_fuzz::put_file(dir / "legacy_skin.png", text(testing::encode_png(64, 32, pattern(64, 32))));
}

void name_server_replies(const fs::path& dir) {
  const Bytes query = dori_net::net::srv::build_query("mc.example.org", 0x1234).value();
  dori_fuzz::put_file(dir / "answer.bin", text(dori_net::testing::srv_answer(query, "play.example.org", 25570)));
  dori_fuzz::put_file(dir / "no_such_name.bin", text(dori_net::testing::srv_answer(query, std::nullopt, 0, 3)));
  // The answer's target ("a", the last three bytes) becomes a name pointer
  // to itself, and the record's data length shrinks by one to match.
  Bytes loop = dori_net::testing::srv_answer(query, "a", 1);
  const auto at = static_cast<std::uint16_t>(loop.size() - 3);
  loop.resize(at);
  loop[at - 7] = 8;
  loop.push_back(static_cast<std::uint8_t>(0xC0 | (at >> 8)));
  loop.push_back(static_cast<std::uint8_t>(at & 0xFF));
  dori_fuzz::put_file(dir / "pointer_loop.bin", text(loop));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
    return 2;
  }
  const fs::path seeds = argv[1];
  mod_jars(seeds / "mod_jar");
  profile_archives(seeds / "profile_archive");
  pictures(seeds / "image");
  name_server_replies(seeds / "srv_reply");
  return 0;
}
