#pragma once
// The remaining price of a pay zone as the progress store holds it, and the money token that
// pays it off. Shared by every kind of pay zone and by the player who throws the tokens.

#include <string>
#include <string_view>

#include "engine/store.h"
#include "engine/ui/text.h"

namespace engine {
class Object;
}

namespace game::pay {

/// What one thrown token is worth, in money units.
inline constexpr int kTokenValue = 10;

/// The label of a paid-off zone, priceLabel(0): what the zones' activations wait for.
inline constexpr std::string_view kPaidOff = "$0";

/// The price label's text: "$" followed by the price in decimal.
std::string priceLabel(int price);
/// True while the price under `key` is 1 or more, so a token still goes toward it.
bool takesToken(const engine::Store& store, std::string_view key);
/// Takes one token off the price under `key` and returns the new price. Never stores less
/// than 0, so a zone's price cannot pass below what its label activates at.
int takeToken(engine::Store& store, std::string_view key);
/// takeToken, then shows the new price on `label` when there is one: a zone's BedelOdeUlen.
void takeTokenAndShow(engine::Store& store, std::string_view key, engine::Text* label);
/// Whether `other` is a money token still to be taken (not one an overlapping zone took this
/// step) while the price under `key` still takes tokens.
bool isTokenToTake(const engine::Object& other, const engine::Store& store, std::string_view key);

}  // namespace game::pay
