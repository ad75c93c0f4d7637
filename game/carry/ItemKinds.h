#pragma once
// What every bag, input area and machine agrees on about items: the fourteen kind numbers and
// how an item's kind is told (the name of its child 0 against the name of child 0 of each kind
// template). The pickup tags and the input areas' tag are in game/core/tags.h.

#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/core/tags.h"

namespace game {

/// Kinds 1..8 are the four materials raw and processed in turn, 9..14 the six shoe models.
inline constexpr int kItemKindCount = 14;
/// Kind templates from this index on are shoes; those before it are materials.
inline constexpr int kFirstShoeTemplate = 8;

/// True for the kind numbers 1..14.
constexpr bool isItemKind(int kind) { return kind >= 1 && kind <= kItemKindCount; }
/// True for the shoe kinds, those of the templates from kFirstShoeTemplate on.
constexpr bool isShoeKind(int kind) { return kind > kFirstShoeTemplate && isItemKind(kind); }

/// Index of the first template whose child 0 bears the name of `item`'s child 0 (exact,
/// case-sensitive); -1 when none does, when `item` has no children, or when the list is empty.
/// Missing templates and templates without children match nothing.
int kindTemplateIndex(const std::vector<engine::Ref<engine::Object>>& templates,
                      const engine::Object& item);

}  // namespace game
