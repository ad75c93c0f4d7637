#pragma once
// Every tag the game's components look for or give: the scene's objects carry them, and a
// component that tests or sets one names it here.

#include <string_view>

namespace game {

/// The player's character.
inline constexpr std::string_view kTagPlayer = "Player";
/// A money bundle in a desk's pile.
inline constexpr std::string_view kTagMoney = "money";
/// A thrown money token.
inline constexpr std::string_view kTagBedelOdemeMoney = "BedelOdemeMoney";
/// An item that any bag may take.
inline constexpr std::string_view kTagToplanabilirler = "toplanabilirler";
/// An item that is carried, delivered or otherwise not to be taken.
inline constexpr std::string_view kTagToplanamazlar = "toplanamazlar";
/// An input area's trigger volume.
inline constexpr std::string_view kTagGirisAlani = "GirisAlani";
/// A stacking area that a worker stands at.
inline constexpr std::string_view kTagStackAlani = "StackAlani";
/// The tutorial's object.
inline constexpr std::string_view kTagOnBoardingController = "OnBoardingController";
/// The customer spawner's object.
inline constexpr std::string_view kTagClientAI = "ClientAI";
/// The research building's volume.
inline constexpr std::string_view kTagArastirmaBinasi = "ArastirmaBinasi";

}  // namespace game
