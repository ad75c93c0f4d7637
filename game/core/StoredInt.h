#pragma once
// A progress-store value that a tick reads or writes on every frame, reached through the
// place the store keeps it in instead of a lookup by key each time.
//
// The store never removes a key and keeps each value in one place for its life, so once the
// key exists its place is found once. Until then a read reads 0, as the store does, and looks
// again only when the store holds more keys than at the last look (a key written by anyone
// shows up at once). A write is the store's own
// setInt, skipped only when the place already holds the value (which setInt would skip too).

#include <cstddef>
#include <string>
#include <utility>

#include "engine/store.h"

namespace game {

class StoredInt {
 public:
  StoredInt() = default;
  explicit StoredInt(std::string key) : key_(std::move(key)) {}

  const std::string& key() const { return key_; }
  /// Names another key; the place of the old one is forgotten.
  void setKey(std::string key) {
    key_ = std::move(key);
    place_ = nullptr;
    keysAtLastLook_ = kNeverLooked;
  }

  /// The value, as store.getInt(key()) would read it.
  int get(const engine::Store& store) {
    const int* place = placeIn(store);
    return place != nullptr ? *place : 0;
  }
  /// store.setInt(key(), value).
  void set(engine::Store& store, int value) {
    const int* place = placeIn(store);
    if (place != nullptr && *place == value) return;
    store.setInt(key_, value);
  }

 private:
  const int* placeIn(const engine::Store& store) {
    if (store_ != &store) {
      store_ = &store;
      place_ = nullptr;
      keysAtLastLook_ = kNeverLooked;
    }
    if (place_ == nullptr) {
      const std::size_t keys = store.values().size();
      if (keys == keysAtLastLook_) return nullptr;
      keysAtLastLook_ = keys;
      place_ = store.findInt(key_);
    }
    return place_;
  }

  static constexpr std::size_t kNeverLooked = static_cast<std::size_t>(-1);
  std::string key_;
  const engine::Store* store_ = nullptr;
  const int* place_ = nullptr;
  std::size_t keysAtLastLook_ = kNeverLooked;
};

}  // namespace game
