/*
 * Formats a stored price and charges tokens against it; callers ask takesToken before takeToken.
 */
#include "game/economy/PayZonePrice.h"

#include <algorithm>

namespace game::pay {

std::string priceLabel(int price) {
  std::string label(1, '$');
  label += std::to_string(price);
  return label;
}

bool takesToken(const engine::Store& store, std::string_view key) { return store.getInt(key) >= 1; }

int takeToken(engine::Store& store, std::string_view key) {
  // Stops at 0 when less than a token is owed: with tokens of 10, a price of 5 becomes 0, not -5.
  const int price = std::max(0, store.getInt(key) - kTokenValue);
  store.setInt(key, price);
  return price;
}

}  // namespace game::pay
