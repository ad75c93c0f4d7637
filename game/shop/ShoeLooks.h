#pragma once
// What the shop reads and changes on a shoe item: child 1 is the finished look and carries
// the reservation tag ("Bos" free, "Dolu" claimed by a customer), child 2 is the box look.

#include <string_view>

#include "engine/core/object.h"

namespace game::shoe_looks {

inline constexpr std::string_view kFree = "Bos";
inline constexpr std::string_view kClaimed = "Dolu";

/// True when the item's finished look is tagged free; an item without one is not free.
bool isFree(const engine::Object& shoe);
/// Tags the finished look as claimed, so the spawner and other customers pass it by.
void claim(engine::Object& shoe);
/// Hides the finished look and shows the box look, where the item has them.
void box(engine::Object& shoe);

}  // namespace game::shoe_looks
