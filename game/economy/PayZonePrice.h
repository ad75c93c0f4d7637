#pragma once
// The remaining price of a pay zone as the progress store holds it, and the money token that
// pays it off. Shared by every kind of pay zone and by the player who throws the tokens.

#include <string>
#include <string_view>

#include "engine/store.h"

namespace game::pay {

/// What one thrown token is worth, in money units.
inline constexpr int kTokenValue = 10;

/// The price label's text: "$" followed by the price in decimal.
std::string priceLabel(int price);
/// True while the price under `key` is 1 or more, so a token still goes toward it.
bool takesToken(const engine::Store& store, std::string_view key);
/// Takes one token off the price under `key` and returns the new price. Never stores less
/// than 0, so a zone's price cannot pass below what its label activates at.
int takeToken(engine::Store& store, std::string_view key);

}  // namespace game::pay
