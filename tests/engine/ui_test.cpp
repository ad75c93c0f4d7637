/*
 * Exercises the UI components through a World: clicks and pointer input go in, and counters,
 * logged lines, deflections and projected points are checked. A button holds a target, a component
 * type and an operation name, and a click resolves them at that moment; a tap must first hit the
 * button's rectangle on a screen canvas. Pointer positions are pixels from the top left of a 1080
 * x 1920 reference screen, while canvas positions count from its centre with y up, so expected
 * values flip y. Input is set before World::frame, which lets buttons and joystick react to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/panel.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Counts calls per operation, which lets a test tell the right call from one too many or one on
// the wrong component. Buttons reach the methods by the names listed in operations.
struct Door : Component {
  static constexpr std::string_view kTypeName = "Door";
  template <class V>
  void fields(V&) {}
  template <class O>
  static void operations(O& o) {
    o("Open", &Door::open);
    o("Close", &Door::close);
  }
  void open() { ++opened; }
  void close() { ++closed; }
  int opened = 0;
  int closed = 0;
};

// Offers an operation of the same name as Door's, so a call must pick by type.
struct Lamp : Component {
  static constexpr std::string_view kTypeName = "Lamp";
  template <class V>
  void fields(V&) {}
  template <class O>
  static void operations(O& o) {
    // The operation name is what a button uses; the method behind it may be called something else.
    o("Open", &Lamp::turnOn);
  }
  void turnOn() { ++on; }
  int on = 0;
};

// Searches the lines the log keeps in memory, so earlier lines of the same world count too.
bool logged(World& world, std::string_view part) {
  for (const std::string& line : world.log().lines()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// ---- Buttons bound by name ----

class ButtonBinding : public ::testing::Test {
 protected:
  // Lamp is added before Door and also has an Open, so picking the first component that offers the
  // operation would be wrong here. Members are built in declaration order: world, then target,
  // then the components that hang on it.
  ButtonBinding()
      : target(world.createObject("House")),
        lamp(target.addComponent<Lamp>()),
        door(target.addComponent<Door>()),
        secondDoor(target.addComponent<Door>()),
        button(world.createObject("DoorButton").addComponent<Button>()) {
    // A ref, not a C++ reference: after the target is destroyed a click reports no target instead
    // of following a dangling object.
    button.target = target.ref();
  }

  World world;
  Object& target;
  Lamp& lamp;
  Door& door;
  Door& secondDoor;
  Button& button;
};

TEST_F(ButtonBinding, ClickCallsTheNamedOperationOnTheFirstComponentOfTheNamedType) {
  struct Case {
    const char* component;
    const char* operation;
    int opened, closed, lampOn;
  };
  for (const Case& c : {Case{"Door", "Open", 1, 0, 0}, Case{"Door", "Close", 0, 1, 0},
                        Case{"Lamp", "Open", 0, 0, 1}}) {
    SCOPED_TRACE(std::string(c.component) + "." + c.operation);
    door.opened = door.closed = lamp.on = 0;
    button.component = c.component;
    button.operation = c.operation;
    EXPECT_TRUE(button.click());
    EXPECT_EQ(door.opened, c.opened);
    EXPECT_EQ(door.closed, c.closed);
    EXPECT_EQ(lamp.on, c.lampOn);
    EXPECT_EQ(secondDoor.opened + secondDoor.closed, 0);
  }
  EXPECT_TRUE(world.log().lines().empty());
}

TEST_F(ButtonBinding, ClickThatFitsNothingReturnsFalseAndLogsOneLine) {
  struct Case {
    const char* component;
    const char* operation;
    const char* said;
  };
  // An empty component name is no wildcard; it fails the same way as an unknown type.
  for (const Case& c :
       {Case{"Door", "Knock", "Door on House has no operation Knock"},
        Case{"Window", "Open", "House has no Window"}, Case{"", "Open", "House has no"}}) {
    SCOPED_TRACE(std::string(c.component) + "." + c.operation);
    world.log().clearMemory();
    button.component = c.component;
    button.operation = c.operation;
    EXPECT_FALSE(button.click());
    ASSERT_EQ(world.log().lines().size(), 1u);
    EXPECT_NE(world.log().lines()[0].find(c.said), std::string::npos) << world.log().lines()[0];
    EXPECT_NE(world.log().lines()[0].find("DoorButton"), std::string::npos);
  }
  EXPECT_EQ(door.opened + door.closed + lamp.on, 0);
}

TEST_F(ButtonBinding, ClickWithoutALiveTargetOrWhileNotInteractableCallsNothing) {
  button.component = "Door";
  button.operation = "Open";
  button.interactable = false;
  EXPECT_FALSE(button.click());
  EXPECT_TRUE(logged(world, "not interactable"));

  button.interactable = true;
  world.destroy(target);
  world.frame(0.01f);
  EXPECT_FALSE(button.click());
  EXPECT_TRUE(logged(world, "no target"));
}

TEST_F(ButtonBinding, ClickButtonFindsTheActiveButtonByNameOrPath) {
  button.component = "Door";
  button.operation = "Open";
  // The hidden Go is created first and bound to Close, so a search by name that ignored activity
  // would show up as closed == 1.
  Object& hidden = world.createObject("Menu");
  hidden.setActive(false);
  Button& hiddenButton = world.createObject("Go", &hidden).addComponent<Button>();
  hiddenButton.target = target.ref();
  hiddenButton.component = "Door";
  hiddenButton.operation = "Close";
  Object& shown = world.createObject("Hud");
  Button& shownButton = world.createObject("Go", &shown).addComponent<Button>();
  shownButton.target = target.ref();
  shownButton.component = "Door";
  shownButton.operation = "Open";

  EXPECT_TRUE(clickButton(world, "Go"));
  EXPECT_EQ(door.opened, 1);
  EXPECT_EQ(door.closed, 0);

  EXPECT_TRUE(clickButton(world, "DoorButton"));
  EXPECT_EQ(door.opened, 2);

  // The path picks the hidden Go, yet the button must still be active in its hierarchy to be
  // clicked.
  EXPECT_FALSE(clickButton(world, "Menu/Go"));
  hidden.setActive(true);
  EXPECT_TRUE(clickButton(world, "Menu/Go"));
  EXPECT_EQ(door.closed, 1);

  EXPECT_FALSE(clickButton(world, "Nowhere"));
  EXPECT_TRUE(logged(world, "no active button named Nowhere"));
}

TEST_F(ButtonBinding, ClickButtonIgnoresTemplates) {
  Object& prefab = world.createObject("Prefab");
  Button& b = world.createObject("Buy", &prefab).addComponent<Button>();
  b.target = target.ref();
  b.component = "Door";
  b.operation = "Open";
  // The mark is set on the parent, and the button below it must be skipped as well.
  world.markTemplate(prefab);
  EXPECT_FALSE(clickButton(world, "Buy"));
  EXPECT_EQ(door.opened, 0);
}

// ---- Taps on a screen canvas ----

// A screen canvas with a panel holding two buttons; "Front" overlaps "Back" and comes later.
class ButtonTaps : public ::testing::Test {
 protected:
  ButtonTaps() : ui(world.createObject("UI")), panel(world.createObject("Panel", &ui)) {
    ui.addComponent<Canvas>();
    panel.addComponent<Panel>();
    back = &addButton("Back", Vec2(0, -600), "Open");
    // Front spans x 490..890 and so shares 490..740 with Back; both span y 1460..1660.
    front = &addButton("Front", Vec2(150, -600), "Close");
  }

  Button& addButton(const char* name, Vec2 at, const char* operation) {
    Object& o = world.createObject(name, &panel);
    o.setLocalPosition(Vec3(at, 0));
    Button& b = o.addComponent<Button>();
    b.target = target.ref();
    b.component = "Door";
    b.operation = operation;
    b.size = Vec2(400, 200);
    return b;
  }

  // Press and release get a frame each, so the UI sees the pointer go down before it goes up.
  void tap(Vec2 down, Vec2 up) {
    world.input().setPointer(true, down.x, down.y);
    world.frame(0.02f);
    world.input().setPointer(false, up.x, up.y);
    world.frame(0.02f);
  }

  World world;
  Object& target = world.createObject("House");
  Door& door = target.addComponent<Door>();
  Object& ui;
  Object& panel;
  Button* back = nullptr;
  Button* front = nullptr;
};

TEST_F(ButtonTaps, PressAndReleaseOnTheSameButtonClicksIt) {
  // "Back" is centred 600 px below the screen's centre: (540, 1560), spanning x 340..740.
  tap(Vec2(400, 1560), Vec2(420, 1600));
  EXPECT_EQ(door.opened, 1);
  EXPECT_EQ(door.closed, 0);
}

TEST_F(ButtonTaps, PressOrReleaseOffTheButtonDoesNotClick) {
  // y 1200 lies above the top edge at 1460, so each of the first two taps has just one end on the
  // button.
  tap(Vec2(400, 1560), Vec2(400, 1200));
  tap(Vec2(400, 1200), Vec2(400, 1560));
  tap(Vec2(400, 1560), Vec2(900, 1560));  // up on another button
  EXPECT_EQ(door.opened, 0);
  EXPECT_EQ(door.closed, 0);
}

TEST_F(ButtonTaps, OverlapGoesToTheLaterButton) {
  // x 600 is inside both buttons, while 360 below is inside Back alone.
  tap(Vec2(600, 1560), Vec2(600, 1560));
  EXPECT_EQ(door.closed, 1);
  EXPECT_EQ(door.opened, 0);
  EXPECT_EQ(buttonAt(world, Vec2(600, 1560)), front);
  EXPECT_EQ(buttonAt(world, Vec2(360, 1560)), back);
}

TEST_F(ButtonTaps, HiddenDisabledAndWorldCanvasButtonsAreNotHit) {
  // Each condition is undone before the next is set, so each null has a single cause.
  panel.setActive(false);
  EXPECT_EQ(buttonAt(world, Vec2(400, 1560)), nullptr);
  panel.setActive(true);
  back->interactable = false;
  EXPECT_EQ(buttonAt(world, Vec2(400, 1560)), nullptr);
  back->interactable = true;
  ui.getComponent<Canvas>()->mode = CanvasMode::World;
  EXPECT_EQ(buttonAt(world, Vec2(400, 1560)), nullptr);
}

TEST_F(ButtonTaps, TheRectangleFollowsTheCanvasScaleOfTheButton) {
  panel.setLocalScale(Vec3(0.5f));
  // Panel scaled by half: "Back" is now 300 px below the centre and 200 x 100 px.
  EXPECT_EQ(buttonAt(world, Vec2(450, 1260)), back);
  // The left edge is now at 440 and the bottom edge at 1310, so both of these points miss by 10
  // px.
  EXPECT_EQ(buttonAt(world, Vec2(430, 1260)), nullptr);
  EXPECT_EQ(buttonAt(world, Vec2(450, 1320)), nullptr);
}

// ---- The floating joystick ----

// Reads the joystick on every physics tick, as the player's mover does.
struct StickReader : Component {
  static constexpr std::string_view kTypeName = "StickReader";
  template <class V>
  void fields(V&) {}
  void onPhysics() override { seen.push_back(stick->deflection()); }
  FloatingJoystick* stick = nullptr;
  std::vector<Vec2> seen;
};

class FloatingJoystickInput : public ::testing::Test {
 protected:
  FloatingJoystickInput() {
    Object& o = world.createObject("Joystick");
    stick = &o.addComponent<FloatingJoystick>();
    reader = &o.addComponent<StickReader>();
    reader->stick = stick;
  }
  // Sets the pointer and runs one frame of 0.02 s, the length of a physics tick.
  void pointer(bool held, float x, float y) {
    world.input().setPointer(held, x, y);
    world.frame(0.02f);
  }

  World world;
  FloatingJoystick* stick = nullptr;
  StickReader* reader = nullptr;
};

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(FloatingJoystickInput, DirectInputIsReportedAsGivenWithinTheUnitDisc) {
  struct Case {
    Vec2 in, out;
  };
  const float d = 1.0f / std::sqrt(2.0f);
  // Input longer than 1 is scaled down along its direction, (1, 1) to (0.707, 0.707) and (-3, 0)
  // to (-1, 0); shorter input passes unchanged, so a half push stays half.
  for (const Case& c : {Case{{0.5f, -0.25f}, {0.5f, -0.25f}}, Case{{0, -1}, {0, -1}},
                        Case{{1, 1}, {d, d}}, Case{{-3, 0}, {-1, 0}}, Case{{0, 0}, {0, 0}}}) {
    world.input().horizontal = c.in.x;
    world.input().vertical = c.in.y;
    world.frame(0.02f);
    expectNear(Vec2(stick->horizontal(), stick->vertical()), c.out);
  }
}

TEST_F(FloatingJoystickInput, DragFromThePressPointDeflectsUpAndRightPositively) {
  pointer(true, 500, 1000);
  EXPECT_TRUE(stick->pressed());
  expectNear(stick->origin(), Vec2(500, 1000));
  expectNear(stick->deflection(), Vec2(0, 0));

  pointer(true, 560, 940);  // 60 px right, 60 px up, radius 150
  expectNear(stick->deflection(), Vec2(0.4f, 0.4f));
  expectNear(stick->knob(), Vec2(560, 940));

  // Measured from the press point, not from the last position: (-30, 90) px over 150 gives (-0.2,
  // -0.6) with y flipped.
  pointer(true, 470, 1090);
  expectNear(stick->deflection(), Vec2(-0.2f, -0.6f));
}

TEST_F(FloatingJoystickInput, DragBeyondTheRadiusKeepsItsDirectionAtFullDeflection) {
  pointer(true, 500, 1000);
  pointer(true, 800, 1400);  // (300, -400) px: length 500
  // 300 / 500 and 400 / 500 give the direction; the knob stops 150 px out along it, at 500 + 90
  // and 1000 + 120, while the origin stays.
  expectNear(stick->deflection(), Vec2(0.6f, -0.8f));
  expectNear(stick->knob(), Vec2(590, 1120));
  expectNear(stick->origin(), Vec2(500, 1000));
}

TEST_F(FloatingJoystickInput, ReleaseReadsZeroAndTheNextPressFloatsToTheNewPoint) {
  pointer(true, 500, 1000);
  pointer(true, 650, 1000);
  expectNear(stick->deflection(), Vec2(1, 0));
  pointer(false, 650, 1000);
  EXPECT_FALSE(stick->pressed());
  expectNear(stick->deflection(), Vec2(0, 0));
  pointer(true, 100, 200);
  expectNear(stick->origin(), Vec2(100, 200));
  // 75 px up from the new origin is half the radius; measured from the old origin it would be far
  // beyond it.
  pointer(true, 100, 125);
  expectNear(stick->deflection(), Vec2(0, 0.5f));
}

TEST_F(FloatingJoystickInput, PhysicsTicksSeeTheFramesDeflection) {
  pointer(true, 500, 1000);
  ASSERT_FALSE(reader->seen.empty());
  expectNear(reader->seen.back(), Vec2(0, 0));
  // Emptied so the next frame's ticks stand alone: the three must see the drag of 75 / 150 = 0.5
  // set before that frame, not the previous zero.
  reader->seen.clear();
  world.input().setPointer(true, 575, 1000);
  world.frame(0.06f);  // three physics ticks
  ASSERT_EQ(reader->seen.size(), 3u);
  for (const Vec2& v : reader->seen) expectNear(v, Vec2(0.5f, 0));
  expectNear(stick->deflection(), Vec2(0.5f, 0));
}

TEST_F(FloatingJoystickInput, DirectInputWinsOverADragThatResumesAfterwards) {
  pointer(true, 500, 1000);
  pointer(true, 575, 1000);
  world.input().vertical = 1.0f;
  // The pointer stays held at 575 meanwhile, so the drag is hidden by the direct input, not ended,
  // and returns without a new press.
  world.frame(0.02f);
  expectNear(stick->deflection(), Vec2(0, 1));
  world.input().vertical = 0.0f;
  world.frame(0.02f);
  expectNear(stick->deflection(), Vec2(0.5f, 0));
}

TEST_F(FloatingJoystickInput, DragsShorterThanTheDeadZoneReadZero) {
  // A fraction of the radius: 0.2 * 150 = 30 px. A drag of 15 px reads zero and one of 45 px reads
  // 45 / 150 = 0.3, so values past the zone are not rescaled to start from 0 at its edge.
  stick->deadZone = 0.2f;
  pointer(true, 500, 1000);
  pointer(true, 515, 1000);
  expectNear(stick->deflection(), Vec2(0, 0));
  pointer(true, 545, 1000);
  expectNear(stick->deflection(), Vec2(0.3f, 0));
}

TEST_F(FloatingJoystickInput, APressOnAButtonBelongsToTheButton) {
  Object& ui = world.createObject("UI");
  ui.addComponent<Canvas>();
  Button& b = world.createObject("Start", &ui).addComponent<Button>();
  b.size = Vec2(200, 200);
  pointer(true, 540, 960);
  EXPECT_FALSE(stick->pressed());
  // The owner is settled at the press: sliding off the button, whose right edge is at x 640, does
  // not hand the drag to the stick. It takes a new press on free screen.
  pointer(true, 700, 960);
  expectNear(stick->deflection(), Vec2(0, 0));
  pointer(false, 700, 960);
  pointer(true, 900, 960);
  EXPECT_TRUE(stick->pressed());
}

// ---- Labels, canvases, cameras ----

TEST(Text, SetTextChangesTheVersionOnlyWhenTheTextChanges) {
  World world;
  Text& label = world.createObject("Price").addComponent<Text>();
  EXPECT_EQ(label.text(), "");
  label.setText("$40");
  EXPECT_EQ(label.text(), "$40");
  const auto v = label.version();
  // Equal text, even from another string object, must leave the version alone, so that a new
  // version means a new text.
  label.setText(std::string("$40"));
  EXPECT_EQ(label.version(), v);
  label.setText("$30");
  EXPECT_EQ(label.text(), "$30");
  EXPECT_EQ(label.version(), v + 1);

  Object& copy = world.instantiate(label.object(), nullptr);
  EXPECT_EQ(copy.getComponent<Text>()->text(), "$30");
}

TEST(Canvas, CanvasOfIsTheNearestCanvasUpTheHierarchy) {
  World world;
  Object& screen = world.createObject("Screen");
  Canvas& screenCanvas = screen.addComponent<Canvas>();
  Object& label = world.createObject("Money", &world.createObject("Panel", &screen));
  Object& zone = world.createObject("Zone", &screen);
  Canvas& zoneCanvas = world.createObject("BedelCanvas", &zone).addComponent<Canvas>();
  zoneCanvas.mode = CanvasMode::World;
  // Has two canvases above it, and the nearer one wins. The search begins at the object itself, as
  // the Screen case shows.
  Object& price = world.createObject("Price", &zoneCanvas.object());

  EXPECT_EQ(canvasOf(label), &screenCanvas);
  EXPECT_EQ(canvasOf(screen), &screenCanvas);
  EXPECT_EQ(canvasOf(price), &zoneCanvas);
  EXPECT_EQ(canvasOf(world.createObject("Floor")), nullptr);
}

TEST(Canvas, ScreenPointsCountFromTheTopLeftWhileCanvasSpaceCountsFromTheCentreUp) {
  World world;
  Canvas& canvas = world.createObject("UI").addComponent<Canvas>();
  Object& panel = world.createObject("Panel", &canvas.object());
  panel.setLocalPosition(Vec3(100, 200, 0));
  Object& icon = world.createObject("Icon", &panel);
  icon.setLocalPosition(Vec3(-40, -500, 0));

  // 540 + 100 and 960 - 200. The icon first adds its parent's offset, (100 - 40, 200 - 500) = (60,
  // -300), which lands at (600, 1260).
  expectNear(canvas.screenPoint(panel), Vec2(640, 760));
  expectNear(canvas.screenPoint(icon), Vec2(600, 1260));
  for (Vec2 p : {Vec2(0, 0), Vec2(1080, 1920), Vec2(17, 1300)}) {
    expectNear(canvas.screenFromCanvas(canvas.canvasFromScreen(p)), p);
  }
}

TEST(Canvas, TheReferenceScreenFitsWholeAndCentredInAnyWindow) {
  World world;
  const Canvas& canvas = world.createObject("UI").addComponent<Canvas>();
  struct Case {
    float w, h, scale;
    Vec2 offset;
  };
  // The scale is the smaller of w / 1080 and h / 1920, and the offset halves what is left over.
  // For 1920 x 1080 the scale is 0.5625, the picture is 607.5 wide, and (1920 - 607.5) / 2 =
  // 656.25.
  for (const Case& c : {Case{1080, 1920, 1, {0, 0}}, Case{540, 960, 0.5f, {0, 0}},
                        Case{1920, 1080, 0.5625f, {656.25f, 0}}, Case{1080, 2340, 1, {0, 210}}}) {
    const ScreenFit fit = canvas.fit(c.w, c.h);
    EXPECT_FLOAT_EQ(fit.scale, c.scale);
    expectNear(fit.offset, c.offset);
    expectNear(fit.toScreen(fit.toWindow(Vec2(300, 1700))), Vec2(300, 1700));
  }
}

TEST(Camera, ProjectsWorldPointsToViewportPixels) {
  World world;
  Object& o = world.createObject("Main Camera");
  o.setPosition(Vec3(0, 10, -10));
  o.lookAt(Vec3(0, 0, 0));
  const Camera& camera = o.addComponent<Camera>();

  const auto centre = camera.worldToScreen(Vec3(0, 0, 0), 1080, 1920);
  ASSERT_TRUE(centre.has_value());
  expectNear(*centre, Vec2(540, 960), 1e-2f);
  const auto right = camera.worldToScreen(Vec3(1, 0, 0), 1080, 1920);
  ASSERT_TRUE(right.has_value());
  EXPECT_GT(right->x, 540.0f);
  EXPECT_NEAR(right->y, 960.0f, 1e-2f);
  const auto farther = camera.worldToScreen(Vec3(0, 0, 3), 1080, 1920);
  ASSERT_TRUE(farther.has_value());
  EXPECT_LT(farther->y, 960.0f);  // farther along the floor is higher on the screen
  // This point is on the line from the origin through the camera and beyond it, so it is behind
  // the view and has no place on the screen.
  EXPECT_FALSE(camera.worldToScreen(Vec3(0, 20, -20), 1080, 1920).has_value());

  // The projection puts the near and far planes at the ends of the depth range.
  const Mat4 p = camera.projection(0.5f);
  // The camera looks along +z in its own space, so the planes go in at positive z; dividing by w
  // gives the depth.
  const Vec4 nearClip = p * Vec4(0, 0, camera.nearPlane, 1);
  const Vec4 farClip = p * Vec4(0, 0, camera.farPlane, 1);
  EXPECT_NEAR(nearClip.z / nearClip.w, -1.0f, 1e-4f);
  EXPECT_NEAR(farClip.z / farClip.w, 1.0f, 1e-4f);
}

TEST(Camera, MainCameraPrefersTheOneTaggedMainCamera) {
  World world;
  EXPECT_EQ(mainCamera(world), nullptr);
  Camera& first = world.createObject("Overview").addComponent<Camera>();
  // With no tagged camera an untagged one serves; the tagged one then wins although it was created
  // later.
  EXPECT_EQ(mainCamera(world), &first);
  Object& tagged = world.createObject("Main Camera");
  tagged.setTag("MainCamera");
  Camera& main = tagged.addComponent<Camera>();
  EXPECT_EQ(mainCamera(world), &main);
}

}  // namespace
}  // namespace engine
