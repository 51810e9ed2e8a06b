#pragma once
// What the worn-item tests and figures share: wear mesh files written from
// meshes, pictures as PNG bytes, and a data folder whose catalogue files a
// loopback server hands out under their hash names, with the items the
// player owns.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "asset3d/asset_files.hpp"
#include "data/cosmetics_fixture.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/scene3d/mesh.hpp"

namespace dori_ui::testing {

inline void put_be32(std::string& out, std::uint32_t v) { out += asset3d_test::BigEndianWriter().u32(v).bytes(); }

// A wear mesh file of the points, texture coordinates (one pair per point)
// and indices; `vertex_count` and `index_count` may claim other counts.
inline std::string mesh_file(const std::vector<float>& points, const std::vector<float>& uv,
                             const std::vector<std::uint32_t>& indices,
                             std::optional<std::uint32_t> vertex_count = std::nullopt,
                             std::optional<std::uint32_t> index_count = std::nullopt) {
  asset3d_test::BigEndianWriter w;
  const auto vertices = static_cast<std::uint32_t>(points.size() / 3);
  w.raw(std::string(8, '\0')).u32(vertex_count.value_or(vertices));
  for (std::size_t i = 0; i < vertices; ++i) {
    w.vertex(points[3 * i], points[3 * i + 1], points[3 * i + 2], uv[2 * i], uv[2 * i + 1]);
  }
  w.u32(index_count.value_or(static_cast<std::uint32_t>(indices.size())));
  for (std::uint32_t index : indices) w.u32(index);
  return w.bytes();
}

// The file of a mesh whose faces pair each point with its own texture
// coordinates (as box meshes do).
inline std::string mesh_file(const scene3d::Mesh& mesh) {
  std::vector<std::uint32_t> indices;
  for (std::size_t i = 0; i < mesh.faces.size(); i += 2) indices.push_back(static_cast<std::uint32_t>(mesh.faces[i]));
  return mesh_file(mesh.points, mesh.tex_coords, indices);
}

// A 384 KB wear mesh: 32,000 copies of one flat triangle, whose three
// points each have as many corners.
inline std::string flat_copies_file() {
  std::vector<std::uint32_t> copies;
  for (int i = 0; i < 32'000; ++i) copies.insert(copies.end(), {0, 1, 2});
  return mesh_file({0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 0, 1, 0, 0, 1}, copies);
}

// A wear mesh of as many triangles, all different: 160 x 100 squares of
// two, at three heights.
inline std::string grid_file() {
  std::vector<float> points, uv;
  std::vector<std::uint32_t> indices;
  for (std::uint32_t y = 0; y <= 100; ++y) {
    for (std::uint32_t x = 0; x <= 160; ++x) {
      points.insert(points.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>((x * y) % 3)});
      uv.insert(uv.end(), {static_cast<float>(x) / 160, static_cast<float>(y) / 100});
      if (x < 160 && y < 100) {
        const std::uint32_t a = y * 161 + x;
        indices.insert(indices.end(), {a, a + 1, a + 162, a, a + 162, a + 161});
      }
    }
  }
  return mesh_file(points, uv, indices);
}

using asset3d_test::bytes_of;
using asset3d_test::png_of;

// The service backend: owns the ids it is given.
using OwningBackend = cosmetics_test::FakeBackend;

// A fresh data folder, its service on loopback and a backend for this
// scope; no try-on entries at the start or the end.
class WearWorld {
 public:
  WearWorld() : context_(std::make_shared<dori_core::Env>()) {
    context_->data_dir = data_.path() / "data";
    dori_core::network::install(backend_);
    dori_core::data::wear::clear_try_on();
  }
  ~WearWorld() {
    dori_core::data::wear::clear_try_on();
    dori_core::network::install(nullptr);
  }
  WearWorld(const WearWorld&) = delete;
  WearWorld& operator=(const WearWorld&) = delete;

  // Serves the bytes under their hash name; returns the file id.
  std::string serve(const std::string& bytes) {
    const std::string id = dori_core::download::sha256_hex(bytes);
    server_.route("GET", "/v1/assets/file/" + id, dori::testsupport::Reply::text(bytes));
    return id;
  }
  // The catalogue of "wear" items, each {"id": "wear_" + key, ...}; written
  // before the first build in this folder.
  void catalog(const std::vector<dori_core::Json>& items) const {
    dori::testsupport::write_file(context_->data_dir / "cache" / "cosmetics" / "launcher-catalog.json",
                                  dori_core::Json{{"items", items}}.dump());
  }
  void settings(const dori_core::data::wear::WearSettings& settings) const {
    ASSERT_TRUE(dori_core::data::wear::save_settings(context_->data_dir, settings));
  }
  void own(std::set<std::string> keys) const {
    std::vector<std::string> ids;
    for (const std::string& key : keys) ids.push_back("wear_" + key);
    backend_->own(std::move(ids));
  }

  const dori_core::Env& context() const { return *context_; }
  std::shared_ptr<const dori_core::Env> shared_context() const { return context_; }
  dori::testsupport::FixtureServer& server() { return server_; }

 private:
  dori::testsupport::FixtureServer server_;
  dori::testsupport::ScopedEnv url_{"DORI_SERVER_URL", server_.base_url()};
  dori::testsupport::TempDir data_;
  std::shared_ptr<dori_core::Env> context_;
  std::shared_ptr<OwningBackend> backend_ = std::make_shared<OwningBackend>();
};

// A catalogue wear item.
inline dori_core::Json wear_item(const std::string& key, const std::string& slot, dori_core::Json files,
                                 dori_core::Json model = dori_core::Json::object()) {
  dori_core::Json item{{"id", "wear_" + key}, {"type", "wear"}, {"slot", slot}, {"files", std::move(files)}};
  if (!model.empty()) item["model"] = std::move(model);
  return item;
}

}  // namespace dori_ui::testing
