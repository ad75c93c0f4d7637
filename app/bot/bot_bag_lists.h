#pragma once
// The fourteen kind lists of a bag (the player's ObjeToplamaPlayer or a worker's
// WorkerEsyaToplama, which name them alike), by kind number: entry k - 1 lists the carried
// items of kind k, latest last. Lets the bot and the run's stats read what a bag holds.

#include <array>
#include <vector>

#include "engine/core/handle.h"
#include "game/carry/ItemKinds.h"

namespace app {

using KindLists = std::array<const std::vector<engine::Ref<engine::Object>>*, game::kItemKindCount>;

template <class Bag>
KindLists kindListsOf(const Bag& bag) {
  return {&bag._hamManda,  &bag._islenmisManda, &bag._hamPamuk,  &bag._islenmisPamuk,
          &bag._hamYilan,  &bag._islenmisYilan, &bag._hamTimsah, &bag._islenmisTimsah,
          &bag._ayakkabi1, &bag._ayakkabi2,     &bag._ayakkabi3, &bag._ayakkabi4,
          &bag._ayakkabi5, &bag._ayakkabi6};
}

/// The same lists as members of the bag's class, by kind number less one: a walk over them
/// reads each list's ends straight from the bag.
template <class Bag>
inline constexpr std::array<std::vector<engine::Ref<engine::Object>> Bag::*, game::kItemKindCount>
    kKindListMembers{&Bag::_hamManda,      &Bag::_islenmisManda,  &Bag::_hamPamuk,
                     &Bag::_islenmisPamuk, &Bag::_hamYilan,       &Bag::_islenmisYilan,
                     &Bag::_hamTimsah,     &Bag::_islenmisTimsah, &Bag::_ayakkabi1,
                     &Bag::_ayakkabi2,     &Bag::_ayakkabi3,      &Bag::_ayakkabi4,
                     &Bag::_ayakkabi5,     &Bag::_ayakkabi6};

}  // namespace app
