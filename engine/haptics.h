#pragma once
// Haptics: one medium-impact pulse. Counted always; played by a backend where one is set
// (the desktop program plays it as game-controller rumble).

#include <cstdint>
#include <functional>

namespace engine {

class Haptics {
 public:
  void pulse() {
    ++pulses_;
    if (backend_) backend_();
  }
  std::uint64_t pulses() const { return pulses_; }
  void setBackend(std::function<void()> backend) { backend_ = std::move(backend); }

 private:
  std::uint64_t pulses_ = 0;
  std::function<void()> backend_;
};

}  // namespace engine
