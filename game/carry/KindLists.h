#pragma once
// The fourteen kind lists of a bag, by kind number: entry k - 1 lists the carried items of
// kind k, latest last. The player's bag (ObjeToplamaPlayer) and a worker's (WorkerEsyaToplama)
// name their lists alike, so this one list serves both, for the bag logic and for readers of
// a bag (the bot); a const bag gives pointers to const lists.

#include <array>

namespace game {

template <class Bag>
auto kindListsOf(Bag& bag) {
  return std::array{&bag._hamManda,  &bag._islenmisManda, &bag._hamPamuk,  &bag._islenmisPamuk,
                    &bag._hamYilan,  &bag._islenmisYilan, &bag._hamTimsah, &bag._islenmisTimsah,
                    &bag._ayakkabi1, &bag._ayakkabi2,     &bag._ayakkabi3, &bag._ayakkabi4,
                    &bag._ayakkabi5, &bag._ayakkabi6};
}

}  // namespace game
