/*
 * Keeps a shoe's reservation and its appearance on its child objects, so the spawner and customers
 * share them without a separate record.
 */
#include "game/shop/ShoeLooks.h"

#include <string>

namespace game::shoe_looks {

namespace {
constexpr std::size_t kFinishedLook = 1;
constexpr std::size_t kBoxLook = 2;
}  // namespace

bool isFree(const engine::Object& shoe) {
  const engine::Object* look = shoe.child(kFinishedLook);
  return look != nullptr && look->compareTag(kFree);
}

void claim(engine::Object& shoe) {
  if (engine::Object* look = shoe.child(kFinishedLook)) look->setTag(std::string(kClaimed));
}

// The tag on the hidden look is left alone, so a claimed shoe still counts as claimed once boxed.
void box(engine::Object& shoe) {
  if (engine::Object* look = shoe.child(kFinishedLook)) look->setActive(false);
  if (engine::Object* look = shoe.child(kBoxLook)) look->setActive(true);
}

}  // namespace game::shoe_looks
