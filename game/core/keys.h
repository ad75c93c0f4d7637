#pragma once
// Every key of the progress store, and how each composed key is built. No other file spells
// a key: components ask here.
//
// Composed keys are plain concatenations; numbers are decimal without leading zeros, and
// names come from string fields that the scene sets on the owning component.

#include <string>
#include <string_view>

namespace game::keys {

/// The player's money balance; moves in steps of 10.
inline constexpr std::string_view kMoney = "Money";
/// 1 once the tutorial's opening sequence has been started.
inline constexpr std::string_view kHediyeParaVerildi = "HediyeParaVerildi";
/// 1 once the tutorial's raw-hide sequence has been started.
inline constexpr std::string_view kHamDeriIsleme = "HamDeriIsleme";
/// 1 once the tutorial's shoe-making sequence has been started.
inline constexpr std::string_view kAyakkabiUretimi = "AyakkabiUretimi";
/// 1 once the tutorial's carry-to-shelf sequence has been started.
inline constexpr std::string_view kReyonaTasi = "reyonaTasi";
inline constexpr std::string_view kTotalScore = "totalScore";
inline constexpr std::string_view kTotalElmas = "totalElmas";
/// Number of shelves open beyond the first three (a multiple of 3).
inline constexpr std::string_view kAcilanSayisi = "acilanSayisi";
/// 1 while the player has turned the game's sounds off (the mute button); 0 or missing: on.
inline constexpr std::string_view kSesKapali = "SesKapali";
/// 1 while the player has turned the music off; 0 or missing: on.
inline constexpr std::string_view kMuzikKapali = "MuzikKapali";

/// Remaining price of truck `kamyonNo`.
inline std::string truckPrice(int kamyonNo) {
  return "KamyonKareAlanTextDegeri" + std::to_string(kamyonNo);
}
/// 1 once truck `kamyonNo`'s price key has been initialised.
inline std::string truckPriceInitialised(int kamyonNo) { return truckPrice(kamyonNo) + "ilkSefer"; }

/// Remaining price of a generic pay zone: its `_bedelTextiPlayerPrefAdi` itself.
inline std::string zonePrice(std::string_view bedelTextiPlayerPrefAdi) {
  return std::string(bedelTextiPlayerPrefAdi);
}
/// 1 once that zone's price key has been initialised.
inline std::string zonePriceInitialised(std::string_view bedelTextiPlayerPrefAdi) {
  return std::string(bedelTextiPlayerPrefAdi) + "ilkSefer";
}
/// The zone's full price, written at its first start.
inline std::string zoneFullPrice(std::string_view bedelTextiPlayerPrefAdi) {
  return std::string(bedelTextiPlayerPrefAdi) + "2";
}
/// 1 once the thing a pay zone guards has been bought: `_makinePlayerPrefAdi` itself.
inline std::string bought(std::string_view makinePlayerPrefAdi) {
  return std::string(makinePlayerPrefAdi);
}

/// Remaining price of a shelf-opening zone: its `_reyonAdi` itself.
inline std::string shelfPrice(std::string_view reyonAdi) { return std::string(reyonAdi); }
/// 1 once that shelf zone's price key has been initialised.
inline std::string shelfPriceInitialised(std::string_view reyonAdi) {
  return "ReyonIlki" + std::string(reyonAdi);
}
/// 1 once that shelf has been opened.
inline std::string shelfOpened(std::string_view reyonAdi) {
  return "ReyonAcildi" + std::string(reyonAdi);
}

/// 1 once an input area's slot keys have been initialised.
inline std::string inputAreaInitialised(std::string_view makineAdi) {
  return std::string(makineAdi) + "ilkseferstackkontrtolu";
}
/// What input slot `slot` of an area holds: a template index, or -1.
inline std::string inputAreaSlot(std::string_view makineAdi, int slot) {
  return std::string(makineAdi) + std::to_string(slot);
}

}  // namespace game::keys
