/*
 * Turns pointer presses, or a name given by the caller, into a call of the operation a button is
 * bound to. On a press or release frame each button asks buttonAt for the topmost hit and compares
 * it with itself; a press and release that both match end in click(). clickButton reaches the same
 * click() without any hit test.
 */
#include "engine/ui/button.h"

#include <cmath>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

bool live(const Object& o) {
  return o.activeInHierarchy() && !o.isTemplate() && !o.destroyPending();
}

// Walks parents before children and siblings in order, each hit replacing the last, so the one
// left is drawn in front. An inactive object cuts off its whole subtree.
void findTopmost(const Object& o, const Vec2& point, Button*& hit) {
  if (!o.activeSelf() || o.destroyPending()) return;
  if (Button* b = o.getComponent<Button>(); b != nullptr && b->hitBy(point)) hit = b;
  for (const Object* child : o.children()) findTopmost(*child, point, hit);
}

}  // namespace

bool Button::click() {
  if (!interactable) {
    logFailure("not interactable");
    return false;
  }
  Object* t = target.get();
  if (t == nullptr) {
    logFailure("no target");
    return false;
  }
  for (const auto& c : t->components()) {
    // The first component of that type settles the result; later ones of the same type are not
    // tried.
    if (c->type().name != component) continue;
    // Returns at once on success, since the operation may have destroyed `c`, the target or this
    // button.
    if (c->type().call(*c, operation)) return true;
    logFailure(component + " on " + t->path() + " has no operation " + operation);
    return false;
  }
  logFailure(t->path() + " has no " + component);
  return false;
}

bool Button::hitBy(const Vec2& screenPoint) const {
  if (!interactable || !isActiveAndEnabled() || !live(object())) return false;
  const Canvas* canvas = canvasOf(object());
  if (canvas == nullptr || canvas->mode != CanvasMode::Screen) return false;
  const Vec2 centre = canvas->screenPoint(object());
  // The absolute value keeps a mirrored element tappable. A 300 x 120 button at scale 0.5 reaches
  // 75 and 30 pixels from its centre, edges included.
  const Vec2 half = size * glm::abs(canvas->elementScale(object())) * 0.5f;
  return std::abs(screenPoint.x - centre.x) <= half.x &&
         std::abs(screenPoint.y - centre.y) <= half.y;
}

void Button::onFrame() {
  const Input& input = world().input();
  if (!input.pointerDown && !input.pointerUp) return;
  const Vec2 point(input.pointerX, input.pointerY);
  if (input.pointerDown) {
    pressed_ = buttonAt(world(), point) == this;
    return;
  }
  const bool tapped = pressed_ && buttonAt(world(), point) == this;
  // Cleared before click(), after which this button may no longer exist.
  pressed_ = false;
  if (tapped) click();
}

void Button::logFailure(std::string_view what) const {
  std::string line = "Button " + object().path() + ": ";
  line += what;
  world().log().line(line);
}

Button* buttonAt(const World& world, const Vec2& screenPoint) {
  Button* hit = nullptr;
  for (const Object* root : world.roots()) findTopmost(*root, screenPoint, hit);
  return hit;
}

bool clickButton(World& world, std::string_view name) {
  Button* button = nullptr;
  // A slash marks a path, looked up directly; a plain name is searched among the buttons, skipping
  // inactive ones so that a later active namesake can match.
  if (name.find('/') != std::string_view::npos) {
    if (const Object* o = world.find(name); o != nullptr && live(*o)) {
      Button* b = o->getComponent<Button>();
      if (b != nullptr && b->enabled()) button = b;
    }
  } else {
    for (Button& b : world.each<Button>()) {
      if (b.object().name() == name && b.isActiveAndEnabled()) {
        button = &b;
        break;
      }
    }
  }
  if (button == nullptr) {
    world.log().line("clickButton: no active button named " + std::string(name));
    return false;
  }
  return button->click();
}

}  // namespace engine
