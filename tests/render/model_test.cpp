// Models: loading glTF binaries (and the one-line faults of the ones that do not load), the
// mirror into the scene's axes, how the frame builder batches, culls and poses them, how a bag
// shows its stack, and the fully bought level's draw calls on an offscreen Mesa context.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/core/world.h"
#include "engine/engine_components.h"
#include "engine/renderer.h"
#include "engine/scenefile/scene_file.h"
#include "engine/ui/button.h"
#include "game/game_components.h"
#include "render/frame_builder.h"
#include "render/model_library.h"
#include "render/offscreen_context.h"
#include "render/scene_renderer.h"
#include "render/screenshot.h"
#include "tests/render/bought_level.h"

namespace render {
namespace {

namespace fs = std::filesystem;
using engine::Object;
using engine::Vec3;
using engine::Vec4;

const fs::path kAssets = fs::path(SF_SOURCE_DIR) / "assets";

// An assets folder of its own: a good model, a file that is no glTF, a cut-off one.
class ModelFolder : public ::testing::Test {
 protected:
  // The running test's name is part of the path, so the tests on this fixture do not share a
  // folder or remove each other's files.
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("sf_models_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "models");
    // A run that stopped before TearDown can leave good.glb behind; without overwrite_existing the
    // copy would then throw.
    fs::copy_file(kAssets / "models" / "items.glb", root / "models" / "good.glb",
                  fs::copy_options::overwrite_existing);
    std::ofstream(root / "models" / "text.glb") << "this is not a model\n";
    std::ifstream in(kAssets / "models" / "items.glb", std::ios::binary);
    // The extra parentheses around the first iterator keep this line from parsing as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first half still has the opening bytes of a real model, so a check of those alone would
    // accept it. The temporary stream closes at the end of the statement, so the file is complete
    // before a library reads it.
    std::ofstream(root / "models" / "cut.glb", std::ios::binary)
        << bytes.substr(0, bytes.size() / 2);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

// One library serves every row, so good.glb is asked for repeatedly with different nodes. A node
// of "" asks for no particular node, and a trailing * matches by prefix: "Shoe*" passes, while
// "Sock*" fails and is quoted back with its star.
TEST_F(ModelFolder, EachModelLoadsOrSaysInOneLineWhatIsWrong) {
  ModelLibrary library(root.string());
  struct Case {
    const char* model;
    const char* node;
    const char* fault;  // empty: loads
  } cases[] = {
      {"models/good.glb", "", ""},
      {"models/good.glb", "Shoe3", ""},
      {"models/good.glb", "Shoe*", ""},
      {"models/good.glb", "Sock", "model \"models/good.glb\" has no node \"Sock\""},
      {"models/good.glb", "Sock*", "model \"models/good.glb\" has no node \"Sock*\""},
      {"models/none.glb", "", "model \"models/none.glb\": no file "},
      {"models/text.glb", "", "model \"models/text.glb\": not a glTF binary"},
      {"models/cut.glb", "Shoe1", "model \"models/cut.glb\": not a glTF binary"},
  };
  for (const Case& c : cases) {
    const std::string fault = library.check(c.model, c.node);
    SCOPED_TRACE(std::string(c.model) + " " + c.node + ": " + fault);
    if (*c.fault == '\0') {
      EXPECT_EQ(fault, "");
      EXPECT_NE(library.find(c.model), nullptr);
    } else {
      // rfind from position 0 can match only at the start, so this is a prefix test. Whatever
      // follows the listed text, such as a path or a reason, is left open.
      EXPECT_EQ(fault.rfind(c.fault, 0), 0u);
      EXPECT_EQ(fault.find('\n'), std::string::npos);
    }
  }
  // A file that failed its check must also give null from find, not a half-filled model.
  EXPECT_EQ(library.find("models/text.glb"), nullptr);
}

// Each scene has a sound object at index 0 and the faulty one at index 1, so the place in the
// message must be /objects/1/components/0. A message that named the first object, or no place,
// would fail.
TEST_F(ModelFolder, ASceneNamingABrokenModelStopsWithTheFileAndThePlace) {
  const struct {
    const char* renderer;
    const char* message;  // after "level.json: /objects/1/components/0: "
  } cases[] = {
      {R"({ "type": "Renderer", "model": "models/none.glb" })",
       "model \"models/none.glb\": no file"},
      {R"({ "type": "Renderer", "model": "models/cut.glb" })",
       "model \"models/cut.glb\": not a glTF"},
      {R"({ "type": "Renderer", "model": "models/good.glb", "node": "Hat" })",
       "model \"models/good.glb\" has no node \"Hat\""},
      {R"({ "type": "Renderer", "node": "Hat" })", "node \"Hat\" without a model"},
  };
  for (const auto& c : cases) {
    engine::World world;
    // The catalog has to be in place before the scene is built, since the build checks the
    // Renderer's model and node against it.
    world.service<engine::Models>().catalog = std::make_shared<ModelLibrary>(root.string());
    engine::ComponentRegistry registry;
    engine::registerEngineComponents(registry);
    const std::string text = std::string(R"({ "objects": [ { "name": "Fine", "components": [)") +
                             R"({ "type": "Renderer", "model": "models/good.glb" }] },)" +
                             R"({ "name": "Shoe", "components": [)" + c.renderer + "] } ] }";
    try {
      engine::scenefile::SceneFile::parse(text, "level.json").build(world, registry);
      // Reached only when the scene built without throwing. An exception of a type other than
      // SceneError leaves the test body, which GoogleTest also reports as a failure.
      ADD_FAILURE() << "loaded: " << c.renderer;
    } catch (const engine::scenefile::SceneError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(std::string("level.json: /objects/1/components/0: ") + c.message, 0), 0u)
          << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(Models, MirrorIntoTheSceneAxesWithFacesWoundOutward) {
  ModelLibrary library(kAssets.string());
  const Model* player = library.find("models/player.glb");
  ASSERT_NE(player, nullptr);
  // Authored with the right arm at +x and the face toward +z: the same in the scene.
  const int right = player->findNode("ArmR");
  ASSERT_GE(right, 0);
  EXPECT_GT(player->nodes[static_cast<std::size_t>(right)].translation.x, 0.0f);
  const int body = player->findNode("Body");
  ASSERT_GE(body, 0);
  // A node's mesh is an index into lists that the library holds for all its models, not into a
  // list of the model's own.
  const MeshBounds& b = library.bounds()[static_cast<std::size_t>(player->nodes[body].mesh)];
  EXPECT_GT(b.max.z, 0.15f);  // the nose and the eyes stand out in front
  // The player's body object stands 1.0 above its feet.
  const ModelNode& leg = player->nodes[static_cast<std::size_t>(player->findNode("LegL"))];
  // The leg node's height plus the lowest point of its mesh is the sole of the foot. A leg placed
  // at -0.4 whose mesh reaches down to -0.6, for example, gives -1.0.
  EXPECT_NEAR(leg.translation.y + library.bounds()[static_cast<std::size_t>(leg.mesh)].min.y, -1.0f,
              0.05f);

  // Every closed mesh encloses a positive volume when its faces wind outward.
  for (const char* file : {"models/items.glb", "models/press.glb", "models/shop.glb"}) {
    const Model* m = library.find(file);
    ASSERT_NE(m, nullptr) << file;
    for (const ModelNode& node : m->nodes) {
      // A negative mesh index marks a node without geometry, which has no volume to measure.
      if (node.mesh < 0) continue;
      const MeshData& mesh = library.meshes()[static_cast<std::size_t>(node.mesh)];
      double volume = 0.0;
      for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        auto p = [&](std::size_t k) {
          const float* v = mesh.vertices[mesh.indices[i + k]].position;
          return glm::dvec3(v[0], v[1], v[2]);
        };
        // This is the signed volume of the tetrahedron from the origin to the triangle. The
        // corners (1,0,0), (0,1,0), (0,0,1) give 1/6, and swapping two of them gives -1/6. Over a
        // closed mesh the parts outside cancel, wherever the origin lies. Mirroring one axis turns
        // the sign round, so a mirror that left the index order alone would make the sum negative.
        volume += glm::dot(p(0), glm::cross(p(1), p(2))) / 6.0;
      }
      EXPECT_GT(volume, 0.0) << file << " " << node.name;
    }
  }
}

// A world with the game's models, a camera above the origin looking down, +z up the picture.
class ModelFrame : public ::testing::Test {
 protected:
  ModelFrame() {
    world.service<engine::Models>().catalog = std::make_shared<ModelLibrary>(kAssets.string());
    Object& eye = world.createObject("Camera");
    eye.setPosition(Vec3(0, 20, 0));
    eye.setEulerAngles(Vec3(90, 0, 0));
    eye.addComponent<engine::Camera>();
  }
  // With node left empty the Renderer shows the whole model, otherwise just the named node. The
  // Renderer is returned so that a test can change it further.
  engine::Renderer& model(Object& o, const char* file, const char* node = "") {
    auto& r = o.addComponent<engine::Renderer>();
    r.model = file;
    r.node = node;
    return r;
  }
  // Returns the fixture's single frame, which the next build writes again. Copy what has to be
  // compared across builds.
  const FrameData& build() {
    builder.build(world, 200, 200, frame);
    return frame;
  }
  // Sums over all batches, so an instance that landed in an unexpected batch is counted too.
  static std::size_t count(const std::vector<std::vector<ShapeInstance>>& batches) {
    std::size_t n = 0;
    for (const auto& b : batches) n += b.size();
    return n;
  }

  engine::World world;
  FrameBuilder builder;
  FrameData frame;
};

// Five shoes stand at x 0 to 4 under the camera and a sixth at x 500, far outside its view. Five
// instances in the expected batch and five in all prove both that the sixth was culled and that
// none went to another batch.
TEST_F(ModelFrame, ANodeIsOneInstanceInItsSizeClassAndOffScreenOnesAreLeftOut) {
  for (int i = 0; i < 5; ++i) {
    Object& shoe = world.createObject("Shoe");
    shoe.setPosition(Vec3(static_cast<float>(i), 0, 0));
    model(shoe, "models/items.glb", "Shoe2");
  }
  Object& far = world.createObject("FarShoe");
  far.setPosition(Vec3(500, 0, 0));
  model(far, "models/items.glb", "Shoe2");
  build();
  const Model* items = dynamic_cast<ModelLibrary&>(*world.service<engine::Models>().catalog)
                           .find("models/items.glb");
  const ModelNode& node = items->nodes[static_cast<std::size_t>(items->findNode("Shoe2"))];
  const MeshSpan span = frame.models->spans()[static_cast<std::size_t>(node.mesh)];
  // Batches below kShapeCount belong to the built-in shapes and the models' size classes follow
  // them, so subtracting kShapeCount gives the bucket number used below.
  const int batch = modelBatch(span.count);
  ASSERT_GE(batch, kShapeCount);
  EXPECT_EQ(frame.opaque[static_cast<std::size_t>(batch)].size(), 5u);
  EXPECT_EQ(count(frame.opaque), 5u);
  const ShapeInstance& first = frame.opaque[static_cast<std::size_t>(batch)][0];
  // The instance carries the index of its mesh's first packed vertex in params.w. That is how
  // meshes of different shape can share one batch.
  EXPECT_EQ(first.params.w, static_cast<float>(span.first));
  // The mesh's triangles, then empty ones up to its size class, lie in the packed vertices.
  const int room = modelBucketVertices(batch - kShapeCount);
  EXPECT_LE(span.count, room);
  // Room is needed for the whole size class, not just for the mesh. A span starting at 300 with 90
  // vertices in a class of 120 would need 420 packed vertices, each kPackedVertexFloats long.
  EXPECT_GE(frame.models->packed().size(),
            static_cast<std::size_t>(span.first + room) * kPackedVertexFloats);
}

// The Animator sits on the parent and the model on its child, so the pose has to reach the
// Renderer through the hierarchy. Flags take effect as world.frame advances time, and each pose is
// copied out before the next build.
TEST_F(ModelFrame, CharactersPlayTheClipTheirFlagsChooseAndBlendIntoIt) {
  Object& player = world.createObject("Player");
  auto& animator = player.addComponent<engine::Animator>();
  Object& body = world.createObject("Govde", &player);
  model(body, "models/player.glb");
  // The arms' instances: the player's model draws body, arms and legs in node order.
  auto armPose = [&] {
    build();
    std::vector<engine::Mat4> arms;
    for (const auto& batch : frame.opaque)
      for (const ShapeInstance& i : batch) arms.push_back(i.model);
    return arms;
  };
  world.frame(0.5f);
  animator.setBool("run", true);
  // Half a second outlasts the 0.2 second blend, so the running pose is no longer mixed with the
  // one before it.
  world.frame(0.5f);
  const auto running = armPose();
  ASSERT_EQ(running.size(), 5u);
  animator.setBool("run", false);
  animator.setBool("carryrun", true);
  world.frame(0.05f);  // a quarter into the blend: between the two
  const auto blending = armPose();
  world.frame(0.5f);
  const auto carrying = armPose();
  // Adds up the distances between matching matrix columns, so turning and moving both count.
  // Instances are paired by index, which needs both lists in the same order and b at least as long
  // as a.
  auto differ = [](const auto& a, const auto& b) {
    float d = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
      for (int c = 0; c < 4; ++c) d += glm::length(a[i][c] - b[i][c]);
    return d;
  };
  EXPECT_GT(differ(running, carrying), 0.5f);
  // A switch without a blend would already show the carrying pose here and give a distance near
  // zero. The next check bounds the other side: if running and carrying differ by 2, the blended
  // pose must stay within 3 of carrying.
  EXPECT_GT(differ(blending, carrying), 0.05f);
  EXPECT_LT(differ(blending, carrying), differ(running, carrying) * 1.5f);
}

// The slots stand at 0, 0.9 and 1.8, and each model is raised by the same 0.12 inside its item.
// Drawn where the objects stand, the shoes would be 0.9 apart.
TEST_F(ModelFrame, ABagDrawsItsItemsStackedWhateverTheSlotSpacing) {
  Object& bag = world.createObject("Canta");
  float slotY = 0.0f;
  for (int i = 0; i < 3; ++i) {
    Object& slot = world.createObject("B" + std::to_string(i), &bag);
    slot.setLocalPosition(Vec3(0, slotY, 0));
    slotY += 0.9f;  // what the game leaves between shoes
    Object& item = world.createObject("Item", &slot);
    Object& look = world.createObject("Look", &item);
    look.setLocalPosition(Vec3(0, 0.12f, 0));
    model(look, "models/items.glb", "Shoe1");
  }
  build();
  std::vector<float> heights;
  // Column 3 of the matrix is the translation, so its y is the height at which the shoe is drawn.
  // The heights are sorted because the order of instances is not part of what is tested.
  for (const auto& batch : frame.opaque)
    for (const ShapeInstance& i : batch) heights.push_back(i.model[3].y);
  ASSERT_EQ(heights.size(), 3u);
  std::sort(heights.begin(), heights.end());
  // Shoes 0.2 tall sit each on the one below, not 0.9 apart.
  EXPECT_NEAR(heights[1] - heights[0], 0.2f, 0.02f);
  EXPECT_NEAR(heights[2] - heights[1], 0.2f, 0.02f);
}

class ModelGl : public ::testing::TestWithParam<GlDialect> {};

TEST_P(ModelGl, AModelShowsItsPaletteColourTintedByTheRenderer) {
  std::string error;
  // The context comes before the renderer, which loads its GL functions through it, and being
  // declared first it is also destroyed last.
  auto context = OffscreenContext::create(GetParam(), 64, 64, error);
  if (!context) GTEST_SKIP() << "no offscreen GL here: " << error;
  engine::World world;
  world.service<engine::Models>().catalog = std::make_shared<ModelLibrary>(kAssets.string());
  Object& eye = world.createObject("Camera");
  eye.setPosition(Vec3(0, 10, 0));
  eye.setEulerAngles(Vec3(90, 0, 0));
  // Blue makes a miss plain: were the pad not drawn, the red read at the centre would be 0 instead
  // of 0.96.
  eye.addComponent<engine::Camera>().background = Vec4(0, 0, 1, 1);
  // A floor pad seen from above: its top is the palette's white, times the tint; a surface
  // facing straight up comes out in its own colour.
  Object& pad = world.createObject("Pad");
  auto& r = pad.addComponent<engine::Renderer>();
  r.model = "models/shop.glb";
  r.node = "Pad";
  r.size = Vec3(30, 0.04f, 30);
  r.color = Vec4(1, 0.5f, 0.25f, 1);
  SceneRenderer renderer(&OffscreenContext::getProc, GetParam(), "");
  renderer.draw(world, 64, 64);
  const Image image = readFramebuffer(context->gl(), 64, 64);
  // The centre pixel is number 32 * 64 + 32 = 2080, and four bytes a pixel put it at byte 8320.
  const std::uint8_t* p = &image.rgba[(32u * 64u + 32u) * 4u];
  // The palette's white is about (0.96, 0.96, 0.94). Times the tint (1, 0.5, 0.25) it gives (0.96,
  // 0.48, 0.235), or roughly 245, 122 and 60 as bytes.
  EXPECT_NEAR(p[0] / 255.0f, 0.96f, 0.03f);
  EXPECT_NEAR(p[1] / 255.0f, 0.96f * 0.5f, 0.03f);
  EXPECT_NEAR(p[2] / 255.0f, 0.94f * 0.25f, 0.03f);
  EXPECT_GE(renderer.stats().instances, 1u);
}

TEST_P(ModelGl, TheFullyBoughtLevelTakesFewDrawCalls) {
  const fs::path level = fs::path(SF_SOURCE_DIR) / "scenes" / "factory.json";
  std::string error;
  auto context = OffscreenContext::create(GetParam(), 540, 960, error);
  if (!context) GTEST_SKIP() << "no offscreen GL here: " << error;
  const std::unique_ptr<engine::World> bought = fixtures::loadLevelAllBought(level.string());
  engine::World& world = *bought;
  SceneRenderer renderer(&OffscreenContext::getProc, GetParam(), "");
  renderer.draw(world, 540, 960);
  // Without this lower bound an empty picture would meet the limit on draw calls. With more than
  // 40 instances in at most 40 calls, some have to share a call.
  EXPECT_GT(renderer.stats().instances, 40u);
  EXPECT_LE(renderer.stats().drawCalls, 40);
}

// Runs each ModelGl test once per dialect. GoogleTest requires the name suffixes to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Dialects, ModelGl,
                         ::testing::Values(GlDialect::Desktop33, GlDialect::Es30),
                         [](const ::testing::TestParamInfo<GlDialect>& param) {
                           return param.param == GlDialect::Desktop33 ? "Gl33" : "Es30";
                         });

}  // namespace
}  // namespace render
