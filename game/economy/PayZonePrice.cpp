/*
 * Holds the payment rules that the zones share; the caller's store key selects the price, and no
 * state is kept here.
 */
#include "game/economy/PayZonePrice.h"

#include <algorithm>

#include "engine/core/object.h"
#include "game/core/tags.h"

namespace game::pay {

std::string priceLabel(int price) {
  std::string label(1, '$');
  label += std::to_string(price);
  return label;
}

bool takesToken(const engine::Store& store, std::string_view key) { return store.getInt(key) >= 1; }

int takeToken(engine::Store& store, std::string_view key) {
  // The last token covers whatever is left: a price of 25 goes to 15, 5 and then 0, not -5.
  const int price = std::max(0, store.getInt(key) - kTokenValue);
  store.setInt(key, price);
  return price;
}

void takeTokenAndShow(engine::Store& store, std::string_view key, engine::Text* label) {
  const int price = takeToken(store, key);
  if (label != nullptr) label->setText(priceLabel(price));
}

bool isTokenToTake(const engine::Object& other, const engine::Store& store, std::string_view key) {
  return other.compareTag(kTagBedelOdemeMoney) && !other.destroyPending() && takesToken(store, key);
}

}  // namespace game::pay
