/*
 * Checks how a world of objects becomes the lists of instances, shadow casters and textured quads
 * that a renderer would draw, without any graphics context. The fixture owns a world with one
 * camera, a test font and a builder. A test fills the world, moves time on with world.frame where
 * something animates or reads the pointer, then builds and reads the lists. Builds through the
 * fixture write into one shared frame, so a value to be compared across two builds has to be
 * copied before the second. Quads are stored as four vertices in a row, which is why vertex counts
 * are multiples of four.
 */
#include "render/frame_builder.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/effect.h"
#include "engine/engine_components.h"
#include "engine/flourish.h"
#include "engine/renderer.h"
#include "engine/scenefile/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/panel.h"
#include "engine/ui/screen_anchor.h"
#include "engine/ui/text.h"
#include "render/lighting.h"
#include "render/procedural_texture.h"
#include "tests/render/test_font.h"

namespace render {
namespace {

using engine::Object;
using engine::RenderShape;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Half of the 1080 x 1920 reference screen in both directions, so in these tests a reference pixel
// is 0.5 window pixels and no bars are left over. Expected UI positions below rest on that factor.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

class FrameBuilderTest : public ::testing::Test {
 protected:
  // The builder is handed the address of the font, so face has to stay declared before builder:
  // members are constructed in order of declaration and destroyed in reverse.
  FrameBuilderTest() : builder(&face) {
    Object& eye = world.createObject("Camera");
    // From (0, 10, -10) with a pitch of 45 degrees the view direction is about (0, -0.71, 0.71),
    // which meets the floor at the origin. Shapes placed near the origin are therefore in sight.
    eye.setPosition(Vec3(0, 10, -10));
    eye.setEulerAngles(Vec3(45, 0, 0));
    camera = &eye.addComponent<engine::Camera>();
  }

  // The position is local, so with a parent it is relative to that parent and without one it is
  // the world position. The component is returned by reference so that a test can change its
  // colour, texture or flags before the build.
  engine::Renderer& shape(RenderShape s, const Vec3& at, Object* parent = nullptr,
                          const Vec3& size = Vec3(1)) {
    Object& o = world.createObject("Shape", parent);
    o.setLocalPosition(at);
    auto& r = o.addComponent<engine::Renderer>();
    r.shape = s;
    r.size = size;
    return r;
  }

  Object& screenCanvas() {
    Object& ui = world.createObject("UI");
    ui.addComponent<engine::Canvas>();
    return ui;
  }

  // Returns a reference to the fixture's frame and not a copy. An earlier reference therefore
  // shows the new contents after the next call.
  const FrameData& build() {
    builder.build(world, kWidth, kHeight, frame);
    return frame;
  }

  FontFace face = fixtures::squareFont();
  engine::World world;
  engine::Camera* camera = nullptr;
  FrameBuilder builder;
  FrameData frame;
};

// Averages the four corners, so the result does not depend on the corner order or on a rotation.
// The caller must have checked that the quad exists, since the index is not tested here.
Vec2 quadCentre(const std::vector<QuadVertex>& quads, std::size_t quad) {
  Vec2 c(0.0f);
  for (int k = 0; k < 4; ++k) c += Vec2(quads[quad * 4 + k].position);
  return c * 0.25f;
}

TEST_F(FrameBuilderTest, ActiveShapesAreBatchedByShapeAndByOpacity) {
  for (int i = 0; i < 5; ++i) shape(RenderShape::Box, Vec3(i, 0.5f, 0));
  for (int i = 0; i < 3; ++i) shape(RenderShape::Sphere, Vec3(i, 0.5f, 2));
  for (int i = 0; i < 2; ++i) shape(RenderShape::Capsule, Vec3(i, 1, 4));
  // The w component of the colour is the opacity. At 0.5 the box has to move from the opaque batch
  // to the transparent one of the same shape.
  shape(RenderShape::Box, Vec3(0, 0.5f, 6)).color.w = 0.5f;
  shape(RenderShape::Box, Vec3(1, 0.5f, 6)).color.w = 0.0f;             // invisible
  shape(RenderShape::Box, Vec3(2, 0.5f, 6)).setEnabled(false);          // switched off
  shape(RenderShape::Box, Vec3(3, 0.5f, 6)).object().setActive(false);  // inactive
  Object& hiddenParent = world.createObject("Hidden");
  shape(RenderShape::Sphere, Vec3(0), &hiddenParent);
  hiddenParent.setActive(false);  // inactive parent
  Object& prefab = world.createObject("Prefab");
  shape(RenderShape::Box, Vec3(0), &prefab);
  world.markTemplate(prefab);  // a template

  const FrameData& f = build();
  ASSERT_TRUE(f.hasCamera);
  EXPECT_EQ(f.opaque[shapeIndex(RenderShape::Box)].size(), 5u);
  EXPECT_EQ(f.opaque[shapeIndex(RenderShape::Sphere)].size(), 3u);
  EXPECT_EQ(f.opaque[shapeIndex(RenderShape::Capsule)].size(), 2u);
  EXPECT_EQ(f.transparent[shapeIndex(RenderShape::Box)].size(), 1u);
  // 5 + 3 + 2 opaque shapes and 1 transparent make 11. The total also proves that the five
  // left-out shapes did not land in a batch the lines above don't look at.
  EXPECT_EQ(f.instanceCount(), 11u);
}

TEST_F(FrameBuilderTest, AnInstanceCarriesTheWorldTransformTimesTheSize) {
  Object& parent = world.createObject("Machine");
  parent.setPosition(Vec3(3, 0, 5));
  parent.setEulerAngles(Vec3(0, 30, 0));
  parent.setLocalScale(Vec3(2, 1, 1));
  // The turned, unevenly scaled parent and the child's own turn together give a sheared matrix. A
  // builder that combined position, rotation and scale separately would not match it.
  engine::Renderer& r = shape(RenderShape::Box, Vec3(0.5f, 1, 0), &parent, Vec3(1, 0.4f, 3));
  r.object().setLocalEulerAngles(Vec3(0, 0, 20));
  r.color = Vec4(0.2f, 0.4f, 0.6f, 1);

  const ShapeInstance& inst = build().opaque[shapeIndex(RenderShape::Box)].at(0);
  // glm::scale multiplies on the right, so the size stretches the shape along its own axes before
  // the object's rotation and its parents' transforms apply. The size does not become part of the
  // object's transform.
  const engine::Mat4 expected = glm::scale(r.object().localToWorld(), r.size);
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(inst.model[c][k], expected[c][k], 1e-4f) << c << "," << k;
  }
  EXPECT_EQ(inst.color, r.color);
  // Normals stay perpendicular to the surface under the non-uniform scale: the top face's
  // normal against the top face's edges.
  const glm::mat3 normals(Vec3(inst.normalMatrix[0]), Vec3(inst.normalMatrix[1]),
                          Vec3(inst.normalMatrix[2]));
  // The vectors with w = 0 below are directions, so the translation drops out. Two zero dot
  // products show that the normal is at right angles to the top face, and the positive one shows
  // that it points outward.
  const Vec3 n = normals * Vec3(0, 1, 0);
  EXPECT_NEAR(glm::dot(n, Vec3(inst.model * Vec4(1, 0, 0, 0))), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(n, Vec3(inst.model * Vec4(0, 0, 1, 0))), 0.0f, 1e-4f);
  EXPECT_GT(glm::dot(n, Vec3(inst.model * Vec4(0, 1, 0, 0))), 0.0f);
}

TEST_F(FrameBuilderTest, FlatShapesKeepANormalThoughTheirSizeHasAZero) {
  // A height of 0 makes the model matrix singular, so an ordinary inverse transpose would divide
  // by zero. The comparison below also fails for NaN, so it covers a normal that was lost that
  // way.
  shape(RenderShape::Plane, Vec3(0), nullptr, Vec3(10, 0, 10));
  const ShapeInstance& inst = build().opaque[shapeIndex(RenderShape::Plane)].at(0);
  const glm::mat3 normals(Vec3(inst.normalMatrix[0]), Vec3(inst.normalMatrix[1]),
                          Vec3(inst.normalMatrix[2]));
  EXPECT_GT(glm::normalize(normals * Vec3(0, 1, 0)).y, 0.999f);
}

TEST_F(FrameBuilderTest, TextureNameScaleAndScrollingOffsetReachTheInstance) {
  engine::Renderer& belt = shape(RenderShape::Box, Vec3(0));
  belt.texture = "ConveyorBelt";
  belt.textureScale = Vec2(3, 1);
  belt.textureOffset = Vec2(0.25f, 0);
  shape(RenderShape::Box, Vec3(2, 0, 0));
  const auto& first = build().opaque[shapeIndex(RenderShape::Box)];
  // The transform packs the scale into x and y and the offset into z and w: scale (3, 1) and
  // offset (0.25, 0) give (3, 1, 0.25, 0).
  EXPECT_EQ(first[0].uvTransform, Vec4(3, 1, 0.25f, 0));
  EXPECT_EQ(first[0].params.y, static_cast<float>(TexturePattern::Stripes));
  // The second box has no texture name, and -1 marks it as plain. Pattern numbers start at 0, so 0
  // could not serve as that mark.
  EXPECT_EQ(first[1].params.y, -1.0f);
  belt.textureOffset.x = 0.75f;  // the belt moves on
  // The offset is read afresh at each build, so scrolling needs nothing more than a changed
  // component. The list is indexed again here because the build has just refilled it.
  EXPECT_EQ(build().opaque[shapeIndex(RenderShape::Box)][0].uvTransform.z, 0.75f);
}

// An empty name means no texture, while a name that matches no known word still gets stripes. A
// misspelt name therefore shows up as a striped surface and not as a plain one.
TEST(ProceduralTexture, NamesPickPatternsWhateverTheirCase) {
  const std::pair<const char*, int> cases[] = {
      {"", -1},
      {"belt", static_cast<int>(TexturePattern::Stripes)},
      {"anything", static_cast<int>(TexturePattern::Stripes)},
      {"Checker", static_cast<int>(TexturePattern::Checker)},
      {"WarningSign", static_cast<int>(TexturePattern::Hazard)},
      {"uyariLevha", static_cast<int>(TexturePattern::Hazard)},
      {"FloorTiles", static_cast<int>(TexturePattern::Grid)},
  };
  for (const auto& [name, layer] : cases) EXPECT_EQ(textureLayer(name), layer) << name;
  // Walks the patterns by number, so a new one counted in kTexturePatternCount is checked here
  // without a new line. Each must fill a square of kTextureSize with four values per texel.
  for (int p = 0; p < kTexturePatternCount; ++p) {
    EXPECT_EQ(texturePixels(static_cast<TexturePattern>(p)).size(),
              std::size_t{kTextureSize * kTextureSize * 4});
  }
}

TEST_F(FrameBuilderTest, ACapsuleKnowsHowMuchOfItsHeightIsRoundEnds) {
  // The ratio is width over height: 0.7 / 1.8 is about 0.39, the share of the height taken by the
  // two round ends together.
  shape(RenderShape::Capsule, Vec3(0, 0.9f, 0), nullptr, Vec3(0.7f, 1.8f, 0.7f));
  shape(RenderShape::Capsule, Vec3(2, 0.9f, 0), nullptr,
        Vec3(2, 1, 2));  // wider than tall: a sphere
  const auto& capsules = build().opaque[shapeIndex(RenderShape::Capsule)];
  EXPECT_NEAR(capsules[0].params.x, 0.7f / 1.8f, 1e-5f);
  // 2 / 1 would be 2, but round ends cannot take up more than the whole height, so the share stops
  // at 1.
  EXPECT_EQ(capsules[1].params.x, 1.0f);
}

TEST_F(FrameBuilderTest, SolidShapesOnTheFloorCastIntoTheSunsShadowMap) {
  shape(RenderShape::Box, Vec3(0, 0.5f, 0));
  shape(RenderShape::Sphere, Vec3(5, 2.5f, 0));
  shape(RenderShape::Box, Vec3(0, 0.5f, 5)).castShadow = false;
  shape(RenderShape::Plane, Vec3(0, 0.01f, 8));
  shape(RenderShape::Quad, Vec3(0, 1, 8));
  // Centred at -0.1 and 0.2 thick, this box has its top exactly at y = 0. Its castShadow flag is
  // left alone, so it is kept out by where it lies and not by a switch.
  shape(RenderShape::Box, Vec3(0, -0.1f, 0), nullptr, Vec3(30, 0.2f, 30));  // the floor itself
  const FrameData& f = build();
  ASSERT_EQ(f.casters.size(), 2u);
  // In a caster params.y holds the shape's index, whereas in the drawing batches the same field
  // holds the texture pattern. Code that reads an instance has to know which list it came from.
  EXPECT_EQ(f.casters[0].params.y, static_cast<float>(shapeIndex(RenderShape::Box)));
  EXPECT_EQ(f.casters[1].params.y, static_cast<float>(shapeIndex(RenderShape::Sphere)));
  // Column 3 of the model matrix is the translation, which ties the second caster to the sphere
  // placed at (5, 2.5, 0).
  EXPECT_EQ(Vec3(f.casters[1].model[3]), Vec3(5, 2.5f, 0));
}

TEST_F(FrameBuilderTest, TheSunsViewCoversTheFloorInSightAndKeepsItsTexelsAsTheCameraGlides) {
  // Where a floor point falls in the shadow map, in texels.
  auto texel = [](const FrameData& f, const Vec3& p) {
    // Clip coordinates run from -1 to 1, so halving and adding 0.5 gives 0 to 1 across the map.
    // There is no division by w because the sun's view is treated as a parallel projection.
    const Vec4 c = f.sun.viewProjection * Vec4(p, 1.0f);
    return (Vec2(c) * 0.5f + 0.5f) * static_cast<float>(kShadowMapTexels);
  };
  const FrameData& f = build();
  ASSERT_GT(f.sun.texelSize, 0.0f);
  const float size = static_cast<float>(kShadowMapTexels);
  // The camera at (0, 10, -10) looks down 45 degrees: it sees the floor around the origin.
  for (const Vec3& p : {Vec3(0, 0, 0), Vec3(-3, 0, -2), Vec3(3, 0, 6), Vec3(0, 2, 3)}) {
    const Vec2 t = texel(f, p);
    // The last of the points stands 2 above the floor, so the map has to take in things on the
    // floor as well as the floor itself.
    EXPECT_TRUE(t.x > 0 && t.y > 0 && t.x < size && t.y < size) << p.x << "," << p.z;
  }
  const Vec2 before = texel(f, Vec3(1.3f, 0, 2.7f));
  // This and the texel position above are copies, because f and moved below refer to the same
  // frame and the next build overwrites it.
  const float texelSize = f.sun.texelSize;
  for (const float step : {0.013f, 0.21f, 1.7f}) {
    // The position is set from the starting point and not added up, so each step is compared with
    // the same first view. The steps run from 0.013 to 1.7 units to try tiny and large moves.
    camera->object().setPosition(Vec3(step, 10, -10 + step * 0.5f));
    const FrameData& moved = build();
    // The texel size must not change at all. If it did, the grid would stretch, and snapping to
    // whole texels could not keep shadow edges still while the camera moves.
    EXPECT_EQ(moved.sun.texelSize, texelSize) << step;
    const Vec2 shift = texel(moved, Vec3(1.3f, 0, 2.7f)) - before;
    // The map slides by whole texels only.
    EXPECT_NEAR(shift.x, std::round(shift.x), 0.02f) << step;
    EXPECT_NEAR(shift.y, std::round(shift.y), 0.02f) << step;
  }
}

TEST_F(FrameBuilderTest, AnEffectBurstsIntoParticlesThatShrinkAway) {
  Object& puff = world.createObject("Puff");
  puff.setPosition(Vec3(1, 1, 1));
  auto& effect = puff.addComponent<engine::Effect>();
  // With a life of 1, the frames below bring the age to 0.25, then 0.75, then 1.25, which is past
  // the end.
  effect.duration = 1.0f;
  effect.particles = 10;
  world.frame(0.25f);
  const auto& early = build().opaque[shapeIndex(RenderShape::Sphere)];
  ASSERT_EQ(early.size(), 10u);
  // The length of column 0 is the particle's width, and the distance of column 3 from (1, 1, 1) is
  // how far it has flown. Both are stored as numbers because late refers to the same list as
  // early.
  const float earlySize = glm::length(Vec3(early[0].model[0]));
  const float earlySpread = glm::length(Vec3(early[0].model[3]) - Vec3(1, 1, 1));
  world.frame(0.5f);
  const auto& late = build().opaque[shapeIndex(RenderShape::Sphere)];
  ASSERT_EQ(late.size(), 10u);
  EXPECT_LT(glm::length(Vec3(late[0].model[0])), earlySize);
  EXPECT_GT(glm::length(Vec3(late[0].model[3]) - Vec3(1, 1, 1)), earlySpread);
  world.frame(0.5f);  // played out: the effect removes its object
  world.frame(0.01f);
  EXPECT_TRUE(build().opaque[shapeIndex(RenderShape::Sphere)].empty());
}

TEST_F(FrameBuilderTest, UnderAScreenCanvasShapesAndPanelsAreFlatUiInDrawingOrder) {
  Object& ui = screenCanvas();
  Object& bar = world.createObject("Bar", &ui);
  // Canvas positions start at the centre of the reference screen with y pointing up, while window
  // y points down. (0, 840) is thus reference (540, 960 - 840) = (540, 120), or (270, 60) in the
  // window.
  bar.setLocalPosition(Vec3(0, 840, 0));
  auto& panel = bar.addComponent<engine::Panel>();
  panel.size = Vec2(420, 130);
  panel.color = Vec4(0, 0, 0, 0.8f);
  Object& icon = world.createObject("Icon", &bar);
  icon.setLocalPosition(Vec3(-140, 0, 0));
  auto& coin = icon.addComponent<engine::Renderer>();
  coin.shape = RenderShape::Sphere;
  coin.size = Vec3(90, 90, 1);
  world.createObject("Empty", &ui).addComponent<engine::Panel>();  // no size, no colour: nothing

  const FrameData& f = build();
  // Although the icon has the same component as a shape in the scene, being under a screen canvas
  // keeps it out of the 3D batches. A sphere is drawn there as a flat ellipse.
  EXPECT_EQ(f.instanceCount(), 0u);
  ASSERT_EQ(f.screenQuads.size(), 8u);
  // Reference (540, 120) and (400, 120) at half scale; the panel first, the icon over it.
  EXPECT_NEAR(quadCentre(f.screenQuads, 0).x, 270.0f, 1e-3f);
  EXPECT_NEAR(quadCentre(f.screenQuads, 0).y, 60.0f, 1e-3f);
  EXPECT_EQ(f.screenQuads[0].params.x, static_cast<float>(QuadMode::RoundedRect));
  EXPECT_NEAR(quadCentre(f.screenQuads, 1).x, 200.0f, 1e-3f);
  EXPECT_EQ(f.screenQuads[4].params.x, static_cast<float>(QuadMode::Ellipse));
  // Vertices 4 and 5 are the first two corners of the second quad and span its width: 90 reference
  // pixels at half scale make 45.
  EXPECT_NEAR(std::abs(f.screenQuads[4].position.x - f.screenQuads[5].position.x), 45.0f, 1e-3f);
}

TEST_F(FrameBuilderTest, UiFollowsItsObjectsScaleAndTurn) {
  Object& ui = screenCanvas();
  Object& note = world.createObject("Banknote", &ui);
  auto& panel = note.addComponent<engine::Panel>();
  panel.size = Vec2(200, 100);
  panel.color = Vec4(0.3f, 0.8f, 0.3f, 1);
  note.setLocalScale(Vec3(1.2f));
  note.setLocalEulerAngles(Vec3(0, 0, 90));
  const FrameData& f = build();
  ASSERT_EQ(f.screenQuads.size(), 4u);
  // Turned a quarter, the long side stands upright: 200 x 1.2 x 0.5 window pixels tall.
  const Vec3 a = f.screenQuads[0].position, c = f.screenQuads[2].position;
  // Corners 0 and 2 lie diagonally opposite, so their differences are the full width and height.
  // The short side gives 100 x 1.2 x 0.5 = 60 across.
  EXPECT_NEAR(std::abs(a.x - c.x), 60.0f, 1e-3f);
  EXPECT_NEAR(std::abs(a.y - c.y), 120.0f, 1e-3f);
}

TEST_F(FrameBuilderTest, AButtonDrawsItsOwnRectangleOnlyWithoutAPanel) {
  Object& ui = screenCanvas();
  world.createObject("Plain", &ui).addComponent<engine::Button>();
  Object& dressed = world.createObject("Dressed", &ui);
  dressed.addComponent<engine::Button>();
  auto& look = dressed.addComponent<engine::Panel>();
  look.size = Vec2(100, 100);
  look.color = Vec4(1, 0, 0, 1);
  const FrameData& f = build();
  // Two buttons give two quads, not three: where a panel is present it takes the place of the
  // button's own rectangle. The first quad must differ in colour from the panel and the second
  // must equal it.
  ASSERT_EQ(f.screenQuads.size(), 8u);
  EXPECT_NE(f.screenQuads[0].color, look.color);
  EXPECT_EQ(f.screenQuads[4].color, look.color);
}

TEST_F(FrameBuilderTest, APressedButtonSinksOntoItsLipWithItsLabelAndDarkens) {
  Object& ui = screenCanvas();
  Object& start = world.createObject("Start", &ui);
  start.setLocalPosition(Vec3(0, -500, 0));
  auto& button = start.addComponent<engine::Button>();
  button.size = Vec2(600, 200);
  // Inside this test the name face means the button's panel and hides the fixture's font of the
  // same name.
  auto& face = start.addComponent<engine::Panel>();
  face.size = button.size;
  face.color = Vec4(1, 0.6f, 0.1f, 1);
  world.createObject("Label", &start).addComponent<engine::Text>().setText("5");
  const FrameData& up = build();
  ASSERT_EQ(up.screenQuads.size(), 8u);
  // Copied by value, as is the label's height below it, because up and down refer to the same
  // frame and the pressed build replaces the contents.
  const QuadVertex faceUp = up.screenQuads[0];
  const float labelUp = quadCentre(up.screenQuads, 1).y;
  EXPECT_EQ(faceUp.params.x, static_cast<float>(QuadMode::Button));
  EXPECT_EQ(faceUp.color, face.color);
  EXPECT_EQ(faceUp.anchor.y, 0.0f);
  // The pointer is given in reference pixels and not in those of the 540 x 960 window. A button at
  // (0, -500) has its centre at (540, 960 + 500) = (540, 1460).
  world.input().setPointer(true, 540, 1460);  // on the button
  // The button learns of the press while the world runs a frame, so building straight after
  // setPointer would still show it raised.
  world.frame(0.016f);
  ASSERT_TRUE(button.pressed());
  const FrameData& down = build();
  EXPECT_LT(glm::length(Vec3(down.screenQuads[0].color)), glm::length(Vec3(face.color)));
  EXPECT_GT(down.screenQuads[0].anchor.y, 0.0f) << "the face sinks toward its lip";
  // Window y grows downward, so a larger value means that the label is lower on the screen.
  EXPECT_GT(quadCentre(down.screenQuads, 1).y, labelUp) << "the label sinks with it";
}

TEST_F(FrameBuilderTest, AnAnchoredPieceOfTheHudMovesIntoTheBarsBesideTheReferenceScreen) {
  Object& ui = screenCanvas();
  auto plate = [&](const Vec2& pin) {
    Object& o = world.createObject("Plate", &ui);
    // The three plates share one position, reference (540 - 300, 960 - 850) = (240, 110), so
    // differences between them come from the pin alone.
    o.setLocalPosition(Vec3(-300, 850, 0));
    auto& p = o.addComponent<engine::Panel>();
    p.size = Vec2(200, 100);
    p.color = Vec4(0, 0, 0, 1);
    o.addComponent<engine::ScreenAnchor>().pin = pin;
  };
  plate(Vec2(0, 1));
  plate(Vec2(-1, 1));
  plate(Vec2(0, 0));
  FrameData f;
  // A tall phone: the reference screen leaves bars above and below; pinned to the top, the
  // plate keeps its distance from the window's top edge.
  builder.build(world, 1080, 2340, f);
  ASSERT_EQ(f.screenQuads.size(), 12u);
  // At 1080 x 2340 the scale is 1 and each bar is (2340 - 1920) / 2 = 210 high. The pinned plate
  // stays 110 from the window's edge, while the unpinned one is pushed down to 320.
  EXPECT_NEAR(quadCentre(f.screenQuads, 0).y, 110.0f, 1e-3f);
  EXPECT_NEAR(quadCentre(f.screenQuads, 2).y, 110.0f + 210.0f, 1e-3f);
  // Landscape: bars at the sides; the corner pin goes to the left edge as well.
  builder.build(world, 1920, 1080, f);
  const float scale = 1080.0f / 1920.0f;
  // The scale is 0.5625, so the reference screen is 607.5 wide and starts at 656.25. The plate
  // pinned only upward sits at 656.25 + 135 = 791.25, and the one pinned to the corner at 135.
  const float left = (1920.0f - 1080.0f * scale) * 0.5f;
  EXPECT_NEAR(quadCentre(f.screenQuads, 0).x, left + 240.0f * scale, 1e-2f);
  EXPECT_NEAR(quadCentre(f.screenQuads, 1).x, 240.0f * scale, 1e-2f);
  EXPECT_NEAR(quadCentre(f.screenQuads, 1).y, 110.0f * scale, 1e-2f);
}

TEST_F(FrameBuilderTest, LabelsOnACanvasThatFacesTheCameraStandUpAndStayLegibleFarAway) {
  auto price = [&](const Vec3& at) -> engine::Text& {
    Object& zone = world.createObject("Zone");
    zone.setPosition(at);
    Object& canvas = world.createObject("BedelCanvas", &zone);
    canvas.setLocalEulerAngles(Vec3(90, 0, 0));  // laid flat, as a price on its pad
    auto& c = canvas.addComponent<engine::Canvas>();
    c.mode = engine::CanvasMode::World;
    // This flag overrides the canvas's own turn. Without it the 90 degree pitch above would leave
    // the label lying flat.
    c.faceCamera = true;
    auto& t = world.createObject("Fiyat", &canvas).addComponent<engine::Text>();
    t.setText("5");
    t.fontSize = 0.8f;
    return t;
  };
  price(Vec3(0, 0.5f, 2));
  price(Vec3(0, 0.5f, 150));
  const FrameData& f = build();
  ASSERT_EQ(f.worldQuads.size(), 8u);
  const Vec3 forward = camera->object().forward();
  float heights[2];
  for (int q = 0; q < 2; ++q) {
    const QuadVertex* v = &f.worldQuads[q * 4];
    // The edges from corner 0 to corners 1 and 3 are both at right angles to the view direction,
    // so the quad stands parallel to the picture plane.
    EXPECT_NEAR(glm::dot(v[1].position - v[0].position, forward), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(v[3].position - v[0].position, forward), 0.0f, 1e-4f);
    EXPECT_EQ(v[0].anchor.w, 1.0f) << "its depth is its origin's";
    const engine::Mat4 vp = f.viewProjection;
    const Vec4 a = vp * Vec4(v[0].position, 1), b = vp * Vec4(v[3].position, 1);
    // After the division by w the visible height runs from -1 to 1, so half the difference times
    // the window height is the glyph's height in pixels.
    heights[q] = std::abs(a.y / a.w - b.y / b.w) * 0.5f * kHeight;
  }
  // The far one (drawn first) grows to the least legible size; the near one keeps its own.
  EXPECT_GE(heights[0], 0.99f * builder.minLabelPixels * 0.7f);
  // A glyph of the test font is 0.7 of the font size tall, hence the factor in the limit above.
  // The near label must still be larger, so the enlargement may not flatten the sense of distance.
  EXPECT_GT(heights[1], heights[0]);
}

TEST_F(FrameBuilderTest, ScreenTextIsLaidOutAtItsLabelInItsColour) {
  Object& ui = screenCanvas();
  Object& money = world.createObject("Money", &ui);
  money.setLocalPosition(Vec3(-60, 840, 0));
  auto& text = money.addComponent<engine::Text>();
  // Three characters give three quads, or 12 vertices. Left alignment makes the object's x, 540 -
  // 60 = 480, the start of the line and not its middle.
  text.setText("250");
  text.fontSize = 100;
  text.alignment = engine::TextAlignment::Left;
  text.color = Vec4(1, 0.85f, 0.2f, 1);
  const FrameData& f = build();
  ASSERT_EQ(f.screenQuads.size(), 12u);
  // The first glyph's left edge: reference x 480 + 0.05 em, at half scale.
  float left = 1e9f;
  // Taking the smallest x of the four corners finds the left edge without relying on which corner
  // comes first.
  for (int k = 0; k < 4; ++k) left = std::min(left, f.screenQuads[k].position.x);
  EXPECT_NEAR(left, (480.0f + 5.0f) * 0.5f, 1e-3f);
  for (const QuadVertex& v : f.screenQuads) {
    EXPECT_EQ(v.color, text.color);
    EXPECT_EQ(v.params.x, static_cast<float>(QuadMode::Glyph));
  }
  text.setText("5");
  EXPECT_EQ(build().screenQuads.size(), 4u);
}

TEST_F(FrameBuilderTest, LabelsInTheSceneFaceTheCameraFarthestFirst) {
  auto label = [&](const char* text, const Vec3& at) {
    Object& o = world.createObject(text);
    o.setPosition(at);
    auto& t = o.addComponent<engine::Text>();
    t.setText(text);
    t.fontSize = 0.5f;
  };
  label("$0", Vec3(0, 1, 0));
  label("$250", Vec3(0, 1, 20));
  // Relative to the camera this label is at (0, -9, -20), and along the view direction that is
  // about 6.4 - 14.1 = -7.7, so it lies behind.
  label("1", Vec3(0, 1, -30));

  const FrameData& f = build();
  ASSERT_EQ(f.worldQuads.size(), (4u + 2u) * 4u);  // the one behind the camera is left out
  const Vec3 forward = camera->object().forward();
  // The first quad belongs to the label at z = 20, although it was created second. Blended labels
  // have to be drawn from back to front for the nearer to cover the farther.
  EXPECT_NEAR(f.worldQuads[0].position.z, 20.0f, 1.0f);
  for (std::size_t q = 0; q < f.worldQuads.size(); q += 4) {
    const Vec3 edge = f.worldQuads[q + 1].position - f.worldQuads[q].position;
    const Vec3 up = f.worldQuads[q + 3].position - f.worldQuads[q].position;
    EXPECT_NEAR(glm::dot(edge, forward), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(up, forward), 0.0f, 1e-4f);
  }
}

TEST_F(FrameBuilderTest, OnAWorldCanvasALabelLiesInItsCanvasPlane) {
  Object& zone = world.createObject("Zone");
  zone.setPosition(Vec3(2, 0.06f, 3));
  Object& canvas = world.createObject("BedelCanvas", &zone);
  canvas.setLocalEulerAngles(Vec3(90, 0, 0));  // laid flat, reading up the screen
  canvas.addComponent<engine::Canvas>().mode = engine::CanvasMode::World;
  auto& price = world.createObject("Fiyat", &canvas).addComponent<engine::Text>();
  price.setText("$250");
  price.fontSize = 0.8f;
  const FrameData& f = build();
  ASSERT_EQ(f.worldQuads.size(), 16u);
  // The canvas does not face the camera, so its pitch of 90 degrees holds and the vertices stay at
  // the height of the zone.
  for (const QuadVertex& v : f.worldQuads) EXPECT_NEAR(v.position.y, 0.06f, 1e-5f);
  // The text runs along +x and its glyphs' tops point along +z.
  EXPECT_GT(f.worldQuads[4].position.x, f.worldQuads[0].position.x);
  // Corners 1 and 2 span a glyph's upright edge, which the pitch turns from +y to +z. Its length
  // is 0.8 x 0.7 = 0.56.
  EXPECT_GT(f.worldQuads[2].position.z, f.worldQuads[1].position.z);
  EXPECT_NEAR(f.worldQuads[2].position.z - f.worldQuads[1].position.z, 0.8f * 0.7f, 1e-4f);
}

TEST_F(FrameBuilderTest, TheJoystickShowsWhereThePointerWentDownWhilePressed) {
  Object& ui = screenCanvas();
  auto& stick = ui.addComponent<engine::FloatingJoystick>();
  stick.radius = 150;
  world.input().setPointer(true, 540, 1400);
  // This frame fixes the press point and the next one sees the drag. Moving the pointer before the
  // first frame would put the base at the dragged position.
  world.frame(0.016f);
  world.input().setPointer(true, 640, 1400);
  world.frame(0.016f);
  const FrameData& f = build();
  ASSERT_EQ(f.screenQuads.size(), 12u);
  EXPECT_NEAR(quadCentre(f.screenQuads, 0).x, 270.0f, 1e-3f);  // the base at the press point
  EXPECT_NEAR(quadCentre(f.screenQuads, 0).y, 700.0f, 1e-3f);
  // The drag is 100 reference pixels, less than the radius of 150, so the knob stays under the
  // pointer: 640 x 0.5 = 320.
  EXPECT_NEAR(quadCentre(f.screenQuads, 2).x, 320.0f, 1e-3f);  // the knob where it was dragged
  world.input().setPointer(false, 640, 1400);
  world.frame(0.016f);
  EXPECT_TRUE(build().screenQuads.empty());
}

TEST_F(FrameBuilderTest, AWalkingCharacterBobs) {
  Object& player = world.createObject("Player");
  auto& animator = player.addComponent<engine::Animator>();
  shape(RenderShape::Capsule, Vec3(0, 1, 0), &player);
  float lowest = 1e9f, highest = -1e9f;
  animator.setBool("run", true);
  // Twenty frames of 0.05 cover one unit of time, sampling the drawn height along the way. The
  // test asks for a visible range and not for a particular curve.
  for (int i = 0; i < 20; ++i) {
    world.frame(0.05f);
    const float y = build().opaque[shapeIndex(RenderShape::Capsule)][0].model[3].y;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
  }
  EXPECT_GT(highest - lowest, 0.02f);
  animator.setBool("run", false);
  world.frame(0.05f);
  // One frame after running stops the capsule must be back at exactly 1, its placed height, with
  // no leftover of the bob.
  EXPECT_EQ(build().opaque[shapeIndex(RenderShape::Capsule)][0].model[3].y, 1.0f);
}

TEST_F(FrameBuilderTest, WithoutACameraOnlyTheScreenUiIsDrawn) {
  world.destroy(camera->object());
  // A frame is run after destroy so that the camera is gone by the time of the build. The
  // fixture's camera pointer must not be used from here on.
  world.frame(0.016f);
  shape(RenderShape::Box, Vec3(0));
  Object& label = world.createObject("Label", &screenCanvas());
  label.addComponent<engine::Text>().setText("0");
  const FrameData& f = build();
  EXPECT_FALSE(f.hasCamera);
  EXPECT_EQ(f.instanceCount(), 0u);
  // Without a camera there is no view to fit the sun's map to, so the caster list is empty along
  // with the batches. The screen label needs no camera and still gives its one quad.
  EXPECT_TRUE(f.casters.empty());
  EXPECT_EQ(f.screenQuads.size(), 4u);
}

TEST_F(FrameBuilderTest, EffectStylesFromTheSceneDrawTheirOwnParticles) {
  engine::ComponentRegistry registry;
  engine::registerEngineComponents(registry);
  // The first entry names no style and must come out as Burst, which checks the default on loading
  // as well as the named styles.
  engine::scenefile::SceneFile::parse(R"({"objects": [
    {"name": "burst", "components": [{"type": "Effect", "particles": 6}]},
    {"name": "sparks", "components": [{"type": "Effect", "particles": 6, "style": "sparks"}]},
    {"name": "mist", "components": [{"type": "Effect", "particles": 6, "style": "mist"}]},
    {"name": "puffs", "components": [{"type": "Effect", "particles": 6, "style": "puffs"}]},
    {"name": "cash", "components": [{"type": "Effect", "particles": 6, "style": "cash"}]},
    {"name": "confetti", "components": [{"type": "Effect", "particles": 6, "style": "confetti"}]}
  ]})",
                                      "effects.json")
      .build(world, registry);
  struct Case {
    const char* name;
    engine::EffectStyle style;
    RenderShape shape;
    bool transparent;
  };
  const Case cases[] = {
      {"burst", engine::EffectStyle::Burst, RenderShape::Sphere, false},
      {"sparks", engine::EffectStyle::Sparks, RenderShape::Box, false},
      {"mist", engine::EffectStyle::Mist, RenderShape::Sphere, true},
      {"puffs", engine::EffectStyle::Puffs, RenderShape::Sphere, true},
      {"cash", engine::EffectStyle::Cash, RenderShape::Box, false},
      {"confetti", engine::EffectStyle::Confetti, RenderShape::Box, false},
  };
  // The effects are switched off before a first frame and then shown one at a time. Otherwise the
  // total count below would include particles of the other styles.
  for (const Case& c : cases) world.find(c.name)->setActive(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& o = *world.find(c.name);
    EXPECT_EQ(o.getComponent<engine::Effect>()->style, c.style);
    o.setActive(true);
    world.frame(0.3f);
    const FrameData& f = build();
    const auto& drawn = (c.transparent ? f.transparent : f.opaque)[shapeIndex(c.shape)];
    EXPECT_EQ(drawn.size(), 6u);
    // The total equals the size of the expected batch, so a style cannot also leave particles
    // among other shapes or in the other opacity group.
    EXPECT_EQ(f.instanceCount(), 6u) << "nothing in another batch";
    for (const ShapeInstance& inst : drawn) {
      // The scene gives no positions, so the effects sit at the origin and the length of the
      // translation is the distance flown.
      EXPECT_GT(glm::length(Vec3(inst.model[3])), 0.05f) << "flown out";
      EXPECT_TRUE(std::isfinite(inst.model[3].y));
    }
    if (c.style == engine::EffectStyle::Confetti) {
      bool manyColours = false;
      for (const ShapeInstance& inst : drawn) manyColours |= inst.color != drawn[0].color;
      EXPECT_TRUE(manyColours);
    }
    if (c.style == engine::EffectStyle::Sparks) {
      // A streak is long along its flight and thin across it.
      const ShapeInstance& spark = drawn[0];
      // Columns 2 and 0 of the matrix hold the streak's length and thickness, and the length must
      // be more than twice the thickness.
      EXPECT_GT(glm::length(Vec3(spark.model[2])), 2.0f * glm::length(Vec3(spark.model[0])));
    }
    o.setActive(false);
  }
}

TEST_F(FrameBuilderTest, FlourishesRiseAsLabelsBurstAsParticlesAndLieAsRingsOnThePads) {
  auto& marks = world.service<engine::Flourishes>();
  // The label has a life of 1. The frames below take it to 0.1, where it is still fully opaque, to
  // 0.8, where it has begun to fade, and to 1.1, where it is gone.
  marks.rise({"+10", Vec3(0, 1, 5), 0.0, 1.0f, Vec4(0.5f, 1, 0.5f, 1)});
  world.frame(0.1f);
  const FrameData& early = build();
  ASSERT_EQ(early.worldQuads.size(), 3u * 4u);
  // The anchor's y is the height of the label's origin in the world. It is kept as a number
  // because the later build reuses the frame.
  const float earlyHeight = early.worldQuads[0].anchor.y;
  EXPECT_GT(earlyHeight, 1.0f);
  EXPECT_EQ(early.worldQuads[0].color.w, 1.0f);
  world.frame(0.7f);
  const FrameData& late = build();
  ASSERT_EQ(late.worldQuads.size(), 3u * 4u);
  EXPECT_GT(late.worldQuads[0].anchor.y, earlyHeight) << "rising";
  EXPECT_LT(late.worldQuads[0].color.w, 1.0f) << "fading";
  world.frame(0.3f);
  EXPECT_TRUE(build().worldQuads.empty()) << "over after its time";

  engine::Flourishes::Burst confetti;
  confetti.position = Vec3(0, 0.5f, 5);
  confetti.particles = 30;
  marks.burst(confetti);
  world.frame(0.2f);
  EXPECT_EQ(build().opaque[shapeIndex(RenderShape::Box)].size(), 30u);
  world.frame(1.0f);
  EXPECT_TRUE(build().opaque[shapeIndex(RenderShape::Box)].empty());

  struct Case {
    float fraction;
    std::size_t quads;
  };
  // With nothing paid there is only the track. Any share above 0 adds the arc as a second quad,
  // and a full ring keeps both.
  for (const Case c : {Case{0.0f, 1}, Case{0.5f, 2}, Case{1.0f, 2}}) {
    SCOPED_TRACE(c.fraction);
    // The list is replaced on each turn, so one gauge is present at a time. No frame is run in
    // between: the build reads gauges as they stand.
    marks.gauges = {{Vec3(2, 0.05f, 6), 1.0f, c.fraction}};
    const FrameData& f = build();
    ASSERT_EQ(f.worldQuads.size(), c.quads * 4u);
    for (const QuadVertex& v : f.worldQuads) {
      EXPECT_EQ(v.params.x, static_cast<float>(QuadMode::Ring));
      EXPECT_FLOAT_EQ(v.position.y, 0.05f) << "flat on the pad";
      // Labels that face the camera carry 1 here, to take the depth of their origin. A ring lies
      // in the scene and carries 0.
      EXPECT_EQ(v.anchor.w, 0.0f);
    }
    // The track first, then the paid arc over it.
    EXPECT_EQ(f.worldQuads[0].params.w, 0.0f);
    if (c.quads == 2) {
      // Vertex 4 starts the second quad, the arc, whose params.w is the paid share. On the track
      // the same field is 0.
      EXPECT_FLOAT_EQ(f.worldQuads[4].params.w, c.fraction);
    }
  }
}

TEST_F(FrameBuilderTest, ALabelIsDrawnWithTheTextShownForItAndKeepsItsOwn) {
  Object& ui = screenCanvas();
  Object& money = world.createObject("Money", &ui);
  auto& text = money.addComponent<engine::Text>();
  text.setText("250");
  EXPECT_EQ(build().screenQuads.size(), 3u * 4u);
  auto& marks = world.service<engine::Flourishes>();
  // The replacement is keyed by the object's serial and changes only what is drawn. Game code that
  // reads the text still gets "250", and clearing the map brings the three glyphs back.
  marks.shownText[money.serial()] = "9";
  EXPECT_EQ(build().screenQuads.size(), 4u);
  EXPECT_EQ(text.text(), "250");
  marks.shownText.clear();
  EXPECT_EQ(build().screenQuads.size(), 3u * 4u);
}

}  // namespace
}  // namespace render
