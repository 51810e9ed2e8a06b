/*
 * Follows worn items from a catalogue on disk to nodes in a 3D scene. WearWorld supplies the
 * files, settings, owned items and try-on choices. build_pieces turns them into WearPieces,
 * install hangs those on a registered viewer, and move_worn_item shifts the ones already hanging.
 * The WearBuild tests mostly inspect pieces before they reach a scene, and the install and move
 * tests use hand-made pieces on a Figure. The mesh cache, the viewer list and the try-on choices
 * are shared by the whole process, so the fixtures clear them at both ends of a test.
 */
#include <gtest/gtest.h>

#include "dori/testsupport/wait.hpp"
#include "dori/thread.hpp"
#include "dori/ui/scene3d/blocks.hpp"
#include "dori/ui/scene3d/texture.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/model.hpp"
#include "dori/ui/skin3d/wear3d.hpp"
#include "dori/ui/ui/ui.hpp"
#include "scene3d/exact_golden.hpp"
#include "scene3d/scene_fixture.hpp"
#include "skin3d/wear_fixture.hpp"

namespace dori_ui::skin3d::wear3d {
namespace {

namespace wear = dori_core::data::wear;
using dori_core::Json;
using scene3d::SceneNodeId;
using testing::mesh_file;
using testing::png_of;
using testing::wear_item;
using testing::WearWorld;

constexpr std::uint32_t kShade = 0xFF000032;  // luminance 5.5: the middle of its bin, so a full mask gives the tint

// Every texel is the same, so looking at the first one is enough to judge the whole texture. Left
// untinted it reads back as 0, 0, 0x32, 255.
std::string plain_texture() { return png_of(2, 2, std::vector<std::uint32_t>(4, kShade)); }
std::string full_mask() { return png_of(2, 2, std::vector<std::uint32_t>(4, 0xFFFF0000)); }
// A unit box whose corner points are told apart by the size.
std::string box_file(float size = 1) { return mesh_file(skin3d::model::box_mesh(0, 0, size, size, size, 64, 64)); }

// The first texel of the piece's texture (R, G, B, A premultiplied).
std::array<std::uint8_t, 4> texel(const WearPiece& piece) {
  // Level 0 is the full-size picture. Its bytes lie in R, G, B, A order, unlike the ARGB words
  // that png_of is given.
  const auto& t = piece.texture->levels()[0].texels;
  return {t[0], t[1], t[2], t[3]};
}

// The order of the pieces is kept, so comparing these lists also checks the order in which slots
// are built.
std::vector<std::pair<std::string, std::string>> items_and_bones(const std::vector<WearPiece>& pieces) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const WearPiece& p : pieces) out.emplace_back(p.item, p.bone);
  return out;
}

class WearBuild : public ::testing::Test {
 protected:
  // Cached meshes outlive a test. Without clearing, the entry counts in the cache test would
  // depend on which tests ran before.
  WearBuild() { clear_mesh_cache(); }
  ~WearBuild() override { clear_mesh_cache(); }

  // The files of an ordinary item: a texture, a mask and a box mesh.
  Json files(bool with_mask = true) {
    // A file's id is the hash of its bytes, so items that each call files() share the same ids and
    // the same served files.
    Json out{{"texture", world_.serve(plain_texture())}, {"mesh", world_.serve(box_file())}};
    if (with_mask) out["mask"] = world_.serve(full_mask());
    return out;
  }
  // Runs the build on the calling thread, with the try-on choices, settings and owned items as
  // they stand at that moment.
  std::vector<WearPiece> build(bool slim = false) { return build_pieces(world_.context(), slim); }

  WearWorld world_;
};

TEST_F(WearBuild, TryOnDecidesItsSlotAloneAndSavedItemsShowOnlyWhenOwned) {
  world_.catalog({wear_item("top", "head", files()), wear_item("elf", "ears", files()),
                  wear_item("specs", "face", files()), wear_item("scarf", "neck", files())});
  wear::WearSettings settings;
  // The scarf is saved for the neck but missing from the owned items below, so its slot stays
  // empty.
  settings.slots = {{"head", "top"}, {"ears", "elf"}, {"neck", "scarf"}};
  world_.settings(settings);
  world_.own({"top", "elf"});
  using Seen = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(items_and_bones(build()), (Seen{{"top", "head"}, {"elf", "head"}})) << "the scarf is not owned";

  // An empty choice is a decision too: it hides the saved and owned top instead of falling back to
  // it. Trying on needs no ownership, which is why specs and scarf appear.
  wear::set_try_on("head", std::nullopt);  // "nothing"
  wear::set_try_on("face", "specs");       // not owned
  wear::set_try_on("neck", "scarf");       // not owned, tried on
  EXPECT_EQ(items_and_bones(build()), (Seen{{"elf", "head"}, {"specs", "head"}, {"scarf", "head"}}));

  // An unknown item empties the slot. The saved elf does not come back, although it is owned.
  wear::set_try_on("ears", "gone");  // no such item in the catalogue
  EXPECT_EQ(items_and_bones(build()), (Seen{{"specs", "head"}, {"scarf", "head"}}));
}

TEST_F(WearBuild, AColourGoesThroughTheMaskAndWithoutOneTheItemShowsUncoloured) {
  world_.catalog({wear_item("top", "head", files()), wear_item("cap", "head", files(false)),
                  wear_item("fx_spark", "wrist", files(false)), wear_item("fx_glow", "ankle", files())});
  // The numbers show three kinds of colour. 1 gives red and 121 gives green, so a small value is a
  // hue in degrees plus one. A top byte of 1 carries RGB in the lower three bytes, as in
  // 0x010000FF for blue. 0, 361 and 0x02000000 belong to neither and leave the texture as it is.
  const struct {
    const char* item;
    const char* slot;
    std::int32_t color;
    std::array<std::uint8_t, 4> texel;
  } cases[] = {
      {"top", "head", 1, {255, 38, 38, 255}},
      {"top", "head", 0x010000FF, {0, 0, 255, 255}},
      {"top", "head", 361, {0, 0, 0x32, 255}},
      {"top", "head", 0x02000000, {0, 0, 0x32, 255}},
      {"top", "head", 0, {0, 0, 0x32, 255}},
      {"cap", "head", 121, {0, 0, 0x32, 255}},       // no mask: shown in its own colours
      {"fx_spark", "wrist", 121, {0, 0, 0x32, 255}},  // an effect item without a mask too
      {"fx_glow", "ankle", 121, {38, 255, 38, 255}},
  };
  for (const auto& c : cases) {
    // The cases use different slots. Without this the cap would still be on the head when the
    // spark is tried on the wrist, and build() would return two pieces.
    wear::clear_try_on();
    wear::set_try_on(c.slot, c.item);
    wear::WearSettings settings;
    settings.colors = {{c.item, c.color}};
    world_.settings(settings);
    const auto pieces = build();
    ASSERT_EQ(pieces.size(), 1u) << c.item << " coloured " << c.color;
    EXPECT_EQ(texel(pieces[0]), c.texel) << c.item << " coloured " << c.color;
  }
}

TEST_F(WearBuild, PiecesCarryTheirBonesOffsetsAndDepthsAndAMirrorMakesASecond) {
  world_.catalog({wear_item("ears", "ears", files(), {{"bone", "rightArm"}, {"mirror", "leftArm"}}),
                  wear_item("tie", "neck", files(), {{"bone", "body"}})});
  wear::set_try_on("ears", "ears");
  wear::set_try_on("neck", "tie");
  wear::WearSettings settings;
  // A piece carries these numbers unchanged; install turns them into a position.
  settings.offsets = {{"ears", -3}, {"tie", 6}};
  settings.depths = {{"ears", 2}};
  world_.settings(settings);

  // The mirrored piece has no "mesh_l" file: it is left out alone.
  auto pieces = build();
  using Seen = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(items_and_bones(pieces), (Seen{{"ears", "rightArm"}, {"tie", "body"}}));

  // A folder's catalogue is read once: another folder has the mirror's file.
  WearWorld other;
  Json ear_files = Json{{"texture", other.serve(plain_texture())}, {"mesh", other.serve(box_file())},
                        {"mesh_l", other.serve(box_file(2))}};
  other.catalog({wear_item("ears", "ears", ear_files, {{"bone", "rightArm"}, {"mirror", "leftArm"}})});
  // The new WearWorld cleared the try-on choices when it was constructed, so the ears must be
  // chosen again and the tie is gone.
  wear::set_try_on("ears", "ears");
  other.settings(settings);
  pieces = build_pieces(other.context(), true);
  ASSERT_EQ(items_and_bones(pieces), (Seen{{"ears", "rightArm"}, {"ears", "leftArm"}}));
  EXPECT_EQ(pieces[0].offset, -3);
  EXPECT_EQ(pieces[0].depth, 2);
  EXPECT_EQ(pieces[0].texture, pieces[1].texture) << "one texture per item";
  // Slim arms: the right arm's first box corner, x 0.5, narrows about 1,
  // then moves by -5; the left arm's "mesh_l" (a box of 2) about -1, then +5.
  EXPECT_EQ(pieces[0].mesh.points[0], (0.5f - 1) * 0.75f + 1 - 5);
  // The first corner lies at half the box size. The right arm gives -0.5 * 0.75 + 1 - 5 = -4.375
  // and the left 2 * 0.75 - 1 + 5 = 5.5. Both are exact in a float, so plain equality works.
  EXPECT_EQ(pieces[1].mesh.points[0], (1.0f + 1) * 0.75f - 1 + 5);
}

TEST_F(WearBuild, BrokenOrOversizedFilesSkipTheirItemOrTheirMesh) {
  // One texel wider than the 2048 that the boots below get away with.
  const std::string huge = png_of(2049, 1, std::vector<std::uint32_t>(2049, kShade));
  // The 8 leading bytes and the 4-byte vertex count take 12 of the 40, which leaves far too little
  // for a box's vertices.
  const std::string broken_mesh = box_file().substr(0, 40);
  world_.catalog({
      wear_item("top", "head", Json{{"texture", world_.serve(huge)}, {"mesh", world_.serve(box_file())}}),
      wear_item("elf", "ears",
                Json{{"texture", world_.serve(plain_texture())}, {"mask", world_.serve(png_of(1, 2049, std::vector<std::uint32_t>(2049, 0xFFFF0000)))},
                     {"mesh", world_.serve(box_file())}}),
      wear_item("specs", "face", Json{{"texture", std::string(64, 'a')}, {"mesh", world_.serve(box_file())}}),
      wear_item("oni", "mask", Json{{"texture", world_.serve("not a picture")}, {"mesh", world_.serve(box_file())}}),
      wear_item("band", "headband",
                Json{{"texture", world_.serve(plain_texture())}, {"mesh", world_.serve(broken_mesh)}}),
      wear_item("scarf", "neck",
                Json{{"texture", world_.serve(plain_texture())}, {"mesh", world_.serve(box_file())},
                     {"mesh_l", world_.serve(broken_mesh)}},
                {{"mirror", "body"}}),
      wear_item("boots", "feet",
                Json{{"texture", world_.serve(png_of(2048, 1, std::vector<std::uint32_t>(2048, kShade)))},
                     {"mesh", world_.serve(box_file())}}),
  });
  // Everything is tried on, so ownership plays no part and an item can only be absent because of
  // its files.
  for (const char* slot : {"head", "ears", "face", "mask", "headband", "neck", "feet"}) {
    static const std::map<std::string, std::string> kItem{{"head", "top"},  {"ears", "elf"},     {"face", "specs"},
                                                          {"mask", "oni"},  {"headband", "band"}, {"neck", "scarf"},
                                                          {"feet", "boots"}};
    wear::set_try_on(slot, kItem.at(slot));
  }
  wear::WearSettings settings;
  // The colour gives the elf's mask a use. The mask is one row too tall, and that costs the whole
  // item, not just its tint.
  settings.colors = {{"elf", 1}};
  world_.settings(settings);
  using Seen = std::vector<std::pair<std::string, std::string>>;
  // The scarf keeps its main piece because only its mirror's mesh is broken, and the boots pass
  // with a width of exactly 2048. The id of the specs' texture was never served, so that download
  // fails.
  EXPECT_EQ(items_and_bones(build()), (Seen{{"scarf", "head"}, {"boots", "head"}}))
      << "too wide a texture or mask, a missing or undecodable texture and a broken mesh leave their item out";
}

// The cache weighs its meshes in bytes: small ones are kept by the
// hundred, and what it holds stays within its budget.
TEST_F(WearBuild, TheMeshCacheIsBoundedInBytesNotEntries) {
  std::vector<Json> items;
  const std::string texture = world_.serve(plain_texture());
  constexpr int kItems = 60;
  for (int i = 0; i < kItems; ++i) {
    // Box sizes from 1 to 60 give different bytes and so different ids, one cache entry each. The
    // texture is shared because only meshes are being counted.
    items.push_back(wear_item("hat" + std::to_string(i), "head",
                              Json{{"texture", texture}, {"mesh", world_.serve(box_file(1.0f + static_cast<float>(i)))}}));
  }
  world_.catalog(items);
  for (int i = 0; i < kItems; ++i) {
    // The new choice replaces the last one in the same slot, so each build loads a single new
    // mesh.
    wear::set_try_on("head", "hat" + std::to_string(i));
    ASSERT_EQ(build().size(), 1u) << i;
  }
  EXPECT_EQ(mesh_cache_entries(), static_cast<std::size_t>(kItems)) << "sixty boxes are far within the budget";
  const std::uint64_t held = mesh_cache_bytes();
  EXPECT_GT(held, 0u);
  EXPECT_LE(held, kMeshCacheBytes);
  wear::set_try_on("head", "hat0");
  // The same mesh file is loaded again for a slim figure. Arm meshes are reshaped for slim, so the
  // two forms must not share an entry, and the count goes from 60 to 61.
  ASSERT_EQ(build(true).size(), 1u);
  EXPECT_EQ(mesh_cache_entries(), static_cast<std::size_t>(kItems) + 1) << "slim is a key of its own";
  ASSERT_EQ(build(true).size(), 1u);
  EXPECT_EQ(mesh_cache_entries(), static_cast<std::size_t>(kItems) + 1) << "a hit adds nothing";
}

// A bare figure: a root with a camera, the worn-item group and, for a
// figure whose limbs move, six part anchors.
struct Figure {
  // Members are constructed in order and destroyed in reverse, so the switch is set before ui
  // exists and lasts until ui and sub are gone.
  testing::RenderSwitches in_place{false};
  ui::Ui ui;
  std::shared_ptr<scene3d::view::SubScene> sub;
  SceneNodeId group = 0;
  LimbAnchors limbs{};
  std::uint64_t id = 0;

  explicit Figure(bool with_limbs, bool slim = false) {
    // Drops viewers left registered by earlier tests, so registered() counts this figure alone.
    reset_targets_for_tests();
    scene3d::Scene3D scene;
    const SceneNodeId root = scene.add_node(scene3d::Group{});
    const SceneNodeId camera = scene.add_node(scene3d::Camera{});
    scene.attach(root, camera);
    scene.node(camera).translate = {0, 0, -40};
    group = scene.add_node(scene3d::Group{});
    scene.attach(root, group);
    // The anchors are created for every figure but are only handed to add_target when with_limbs
    // is true. Without them, pieces have to fall back to the group.
    for (SceneNodeId& anchor : limbs) {
      anchor = scene.add_node(scene3d::Group{});
      scene.attach(root, anchor);
    }
    sub = scene3d::view::SubScene::create(ui, std::move(scene), root, camera);
    id = add_target(sub, group, with_limbs ? std::optional(limbs) : std::nullopt, slim);
    // Uses up the frame asked for by the creation itself, so that the next settle() answers only
    // for what the test did.
    settle();
  }
  ~Figure() { reset_targets_for_tests(); }

  // Renders what was asked for; whether a frame had been asked for.
  bool settle() {
    // Read before the tasks run, because running them renders the frame and clears the flag.
    const bool pending = sub->borrow()->pending;
    ui.run_posted_tasks();
    return pending;
  }
  // Copies the nodes out while the list is being visited. The result is empty when the viewer
  // wears nothing and also when it is no longer registered.
  std::vector<WornNode> worn() {
    std::vector<WornNode> out;
    visit_targets([&](std::vector<WearTarget>& targets) {
      for (const WearTarget& t : targets) {
        if (t.id == id) out = t.nodes;
      }
    });
    return out;
  }
  std::size_t registered() {
    std::size_t n = 0;
    visit_targets([&](std::vector<WearTarget>& targets) { n = targets.size(); });
    return n;
  }
};

// A cube with a single grey texel is enough here, since these tests look at where pieces hang and
// not at how they look.
WearPiece piece(std::string item, std::string bone, std::int32_t offset = 0, std::int32_t depth = 0) {
  return {std::move(item), std::move(bone), scene3d::box_mesh(1, 1, 1),
          scene3d::texture::from_image(1, 1, std::vector<std::uint32_t>{0xFF808080}), offset, depth};
}

TEST(WearInstall, PiecesHangOnTheAnchorOfTheirBoneWithTheirMaterial) {
  Figure f(true);
  std::vector<WearPiece> pieces;
  // "torso" is another name for the body. An unknown name, an empty one and "Body" with a capital
  // all end up on the head, so bone names are case-sensitive and the head is the fallback.
  const std::pair<const char*, Anchor> bones[] = {
      {"body", kBody},        {"torso", kBody},       {"leftArm", kLeftArm}, {"rightArm", kRightArm},
      {"leftLeg", kLeftLeg},  {"rightLeg", kRightLeg}, {"head", kHead},      {"tail", kHead},
      {"", kHead},            {"Body", kHead},
  };
  for (const auto& [bone, anchor] : bones) pieces.push_back(piece(std::string("item_") + bone, bone, 2, -4));
  install(f.ui, f.id, std::move(pieces));
  EXPECT_TRUE(f.settle()) << "a frame is asked for";
  const std::vector<WornNode> worn = f.worn();
  ASSERT_EQ(worn.size(), std::size(bones));
  auto state = f.sub->borrow();
  for (std::size_t i = 0; i < worn.size(); ++i) {
    EXPECT_EQ(worn[i].item, std::string("item_") + bones[i].first);
    const scene3d::SceneNode& node = state->scene.node(worn[i].node);
    EXPECT_EQ(node.parent, f.limbs[bones[i].second]) << bones[i].first;
    // Offset and depth count quarters of a unit, and depth runs against z: offset 2 gives y 0.5
    // and depth -4 gives z 1.0.
    EXPECT_EQ(node.translate, (scene3d::Vec3{0, 0.5, 1.0}));
    const auto& view = std::get<scene3d::MeshView>(node.kind);
    EXPECT_EQ(view.cull_face, 2) << "no culling";
    const scene3d::PhongMaterial& m = *state->scene.materials.at(view.material);
    EXPECT_EQ(m.specular, (scene3d::Rgba{30.0 / 255, 30.0 / 255, 30.0 / 255, 1}));
    EXPECT_EQ(m.specular_power, 32);
    EXPECT_EQ(m.diffuse, (scene3d::Rgba{1, 1, 1, 1}));
    EXPECT_TRUE(m.diffuse_map);
    EXPECT_FALSE(m.self_illumination_map);
    EXPECT_EQ(m.opacity, 1);
  }
  // With part anchors present nothing may hang on the group as well, or a piece would be drawn in
  // two places.
  EXPECT_TRUE(state->scene.node(f.group).children.empty());
}

TEST(WearInstall, WithoutPartAnchorsEveryPieceTakesTheGroupAndANewBuildReplacesTheOld) {
  Figure f(false);
  install(f.ui, f.id, [] {
    std::vector<WearPiece> p;
    p.push_back(piece("top", "head"));
    // The leg bone is deliberate: without anchors it must be ignored and the boots go to the group
    // like the top.
    p.push_back(piece("boots", "leftLeg"));
    return p;
  }());
  f.settle();
  const std::vector<WornNode> first = f.worn();
  ASSERT_EQ(first.size(), 2u);
  std::size_t meshes_in_use = 0;
  {
    // The block ends the borrow before the next install changes the same scene.
    auto state = f.sub->borrow();
    for (const WornNode& w : first) EXPECT_EQ(state->scene.node(w.node).parent, f.group);
    // Freed meshes leave their slot in the list for reuse, so the number in use is the list's size
    // less the free slots.
    meshes_in_use = state->scene.meshes.size() - state->scene.free_meshes.size();
  }
  install(f.ui, f.id, [] {
    std::vector<WearPiece> p;
    p.push_back(piece("cap", "head"));
    return p;
  }());
  f.settle();
  const std::vector<WornNode> second = f.worn();
  ASSERT_EQ(second.size(), 1u);
  auto state = f.sub->borrow();
  EXPECT_EQ(state->scene.node(f.group).children, std::vector<SceneNodeId>{second[0].node});
  // Two pieces were replaced by one, so exactly one mesh fewer is in use. A larger number would
  // mean that old meshes pile up with every change of clothes.
  EXPECT_EQ(state->scene.meshes.size() - state->scene.free_meshes.size(), meshes_in_use - 1)
      << "the old pieces' meshes were freed";
}

TEST(WearInstall, PiecesForAViewerThatIsGoneAreDroppedWithItsEntry) {
  Figure f(true);
  // An id that matches no viewer drops the pieces and leaves the other entries alone.
  install(f.ui, f.id + 1000, {piece("top", "head")});  // no such viewer
  EXPECT_EQ(f.registered(), 1u);
  // Removing the host takes the viewer out of the UI while its entry is still listed. The next
  // install for that id notices this and deletes the entry.
  f.ui.remove(f.sub->host);
  install(f.ui, f.id, {piece("top", "head")});
  EXPECT_EQ(f.registered(), 0u);
  EXPECT_TRUE(f.worn().empty());
}

TEST(WearMove, AMoveReachesEveryPieceOfTheItemAndEveryLiveViewerAsksForAFrame) {
  Figure f(true);
  install(f.ui, f.id, [] {
    std::vector<WearPiece> p;
    p.push_back(piece("ears", "rightArm", 8, 4));
    p.push_back(piece("ears", "leftArm", 8, 4));
    p.push_back(piece("top", "head", 8, 4));
    return p;
  }());
  f.settle();
  const std::vector<WornNode> worn = f.worn();
  ASSERT_EQ(worn.size(), 3u);
  // Takes a new borrow for each look and returns the position by value, so no borrow is open when
  // move_worn_item runs.
  const auto at = [&](std::size_t i) { return f.sub->borrow()->scene.node(worn[i].node).translate; };

  // No piece matches, so positions stay at y 8 / 4 = 2 and z -4 / 4 = -1, yet a frame is still
  // asked for.
  move_worn_item(f.ui, "nobody", 4, 8);
  EXPECT_TRUE(f.settle()) << "a viewer that wears nothing of it still asks for a frame";
  EXPECT_EQ(at(0), (scene3d::Vec3{0, 2, -1}));

  {
    auto state = f.sub->borrow();
    // Puts x at a value that no offset or depth produces, to show that a move writes y and z only.
    state->scene.node(worn[0].node).translate[0] = 3;
  }
  // The values are absolute and not added to the old ones: offset 4 gives y 1 and depth 8 gives z
  // -2, whatever stood there before.
  move_worn_item(f.ui, "ears", 4, 8);
  EXPECT_TRUE(f.settle());
  EXPECT_EQ(at(0), (scene3d::Vec3{3, 1, -2})) << "x stays";
  EXPECT_EQ(at(1), (scene3d::Vec3{0, 1, -2})) << "the mirrored piece moves too";
  EXPECT_EQ(at(2), (scene3d::Vec3{0, 2, -1})) << "another item stays";

  // The next build places the pieces from what it was given again.
  install(f.ui, f.id, {piece("ears", "rightArm", 8, 4)});
  f.settle();
  // Back at y 2 and z -1: the move changed the nodes alone and left nothing behind that a later
  // install would apply.
  EXPECT_EQ(f.sub->borrow()->scene.node(f.worn()[0].node).translate, (scene3d::Vec3{0, 2, -1}));

  // A viewer that is gone is left alone, and stays registered.
  f.ui.remove(f.sub->host);
  // Unlike install, a move does not remove the entry of a viewer that has gone, so the count stays
  // at 1.
  move_worn_item(f.ui, "ears", 0, 0);
  EXPECT_FALSE(f.sub->borrow()->pending);
  EXPECT_EQ(f.registered(), 1u);
}

TEST_F(WearBuild, TheWorkerPostsItsPiecesToTheViewerOnAThreadOfItsOwn) {
  world_.catalog({wear_item("top", "head", files())});
  wear::set_try_on("head", "top");
  Figure f(true);
  // The worker gets shared ownership of the context and a waker in place of the UI itself, so it
  // depends on neither staying alive.
  ASSERT_TRUE(start_build(world_.shared_context(), f.ui.waker(), f.id, false));
  ASSERT_TRUE(dori::testsupport::eventually([&] {
    // Staging only collects what the worker posted. The pieces are installed by run_posted_tasks
    // below, on this thread, which keeps scene changes off the worker.
    f.ui.stage_posted_tasks();
    return f.ui.local_task_count() > 0;
  }));
  f.ui.run_posted_tasks();
  const std::vector<WornNode> worn = f.worn();
  ASSERT_EQ(worn.size(), 1u);
  EXPECT_EQ(worn[0].item, "top");
  EXPECT_EQ(f.sub->borrow()->scene.node(worn[0].node).parent, f.limbs[kHead]);

  // With the UI gone the pieces are dropped.
  auto gone = std::make_unique<ui::Ui>();
  // The waker is taken while the UI exists and outlives it, as it would for a worker that finishes
  // after the window closes.
  const app::Wake wake = gone->waker();
  gone.reset();
  // Called directly, the build has finished when it returns, so there is nothing to wait for.
  wear3d::build(world_.context(), wake, f.id, false);
  EXPECT_EQ(f.worn().size(), 1u);
}

TEST_F(WearBuild, GoldenATintedHatOnAHeadAnchor) {
  // A crown over a brim, 8 x 4 x 8 and 12 x 1 x 12 boxes unwrapped on one
  // 64 x 32 texture: the crown's rows (0 to 12) shade from light to dark,
  // in stripes, under a full mask; the brim (rows 16 to 29) is a dark band
  // outside the mask.
  scene3d::Mesh hat = skin3d::model::box_mesh(0, 0, 8, 4, 8, 64, 32);
  const scene3d::Mesh brim = skin3d::model::box_mesh(0, 16, 12, 1, 12, 64, 32);
  // The number of points in the crown. The brim's points are appended after them, so its indices
  // have to move up by this much.
  const auto base = static_cast<std::int32_t>(hat.points.size() / 3);
  for (std::size_t i = 0; i < brim.points.size(); i += 3) {
    // Shifts the brim along y by the crown's height of 4, so that the two boxes meet.
    hat.points.insert(hat.points.end(), {brim.points[i], brim.points[i + 1] + 4, brim.points[i + 2]});
  }
  hat.tex_coords.insert(hat.tex_coords.end(), brim.tex_coords.begin(), brim.tex_coords.end());
  // Faces alternate point and texture coordinate indices. One shift serves both because a box mesh
  // has one coordinate pair per point.
  for (std::int32_t f : brim.faces) hat.faces.push_back(f + base);
  std::vector<std::uint32_t> texture(64 * 32), mask(64 * 32);
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const bool crown = y < 16;
      // The stripes are two texels wide and 24 darker. The arithmetic is unsigned and must not
      // drop below zero: the lowest crown value, at row 15, is 230 - 150 - 24 = 56.
      const auto v = static_cast<std::uint32_t>(crown ? 230 - 10 * y - 24 * ((x / 2) % 2) : 48);
      texture[y * 64 + x] = 0xFF000000u | v << 16 | v << 8 | v;
      // Opaque red lets the tint through in full and black keeps it out, so the brim stays grey.
      mask[y * 64 + x] = crown ? 0xFFFF0000u : 0xFF000000u;
    }
  }
  world_.catalog({wear_item("crown", "head",
                            Json{{"texture", world_.serve(png_of(64, 32, texture))},
                                 {"mask", world_.serve(png_of(64, 32, mask))},
                                 {"mesh", world_.serve(mesh_file(hat))}})});
  wear::set_try_on("head", "crown");
  wear::WearSettings settings;
  // Hue 240 plus one, a blue.
  settings.colors = {{"crown", 241}};
  world_.settings(settings);
  std::vector<WearPiece> pieces = build();
  ASSERT_EQ(pieces.size(), 1u);

  Figure f(true);
  install(f.ui, f.id, std::move(pieces));
  // Borrowed only after install has put the pieces in, and then held to the end because scene
  // refers into it.
  auto state = f.sub->borrow();
  scene3d::Scene3D& scene = state->scene;
  const SceneNodeId root = state->root;
  // The anchor is turned, not the hat, so the picture also shows that the piece follows the part
  // it hangs on.
  scene.node(f.limbs[kHead]).rotate = 25;
  scene.node(f.limbs[kHead]).rotation_axis = {1, -1, 0};
  scene3d::add_viewer_lights(scene, root);
  // A camera of its own frames the hat closely. The figure's camera was only there so that the
  // sub-scene could be created.
  const SceneNodeId eye = scene.add_node(scene3d::Camera{30, 0.1, 200});
  scene.node(eye).translate = {0, -5.5, -32};
  scene.attach(root, eye);
  EXPECT_TRUE(testing::matches_exactly(testing::picture_of(scene, root, eye, 64, 64), "wear3d_tinted_hat_64x64"));
}

}  // namespace
}  // namespace dori_ui::skin3d::wear3d
