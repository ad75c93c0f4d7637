#pragma once
// A physics body: makes its object's volumes move under physics (dynamic) or follow the
// object while reporting a velocity (kinematic).
//
// Dynamic bodies integrate their velocity and gravity, are stopped by solid volumes and rest
// on the floor; the object's transform is written back after every physics step. Code that
// sets the object's transform between steps moves the body there. Kinematic bodies follow
// their object; their velocity is whatever was last set (navigation sets an agent's).

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Body : public Component {
 public:
  static constexpr std::string_view kTypeName = "Body";

  float mass = 1.0f;
  bool useGravity = true;
  bool isKinematic = false;
  /// Rotations about the world axes x, y, z that physics may not change.
  bool freezeRotationX = false;
  bool freezeRotationY = false;
  bool freezeRotationZ = false;
  float drag = 0.0f;

  template <class V>
  void fields(V& v) {
    v("mass", mass);
    v("useGravity", useGravity);
    v("isKinematic", isKinematic);
    v("freezeRotationX", freezeRotationX);
    v("freezeRotationY", freezeRotationY);
    v("freezeRotationZ", freezeRotationZ);
    v("drag", drag);
  }

  /// The body's linear velocity in world units per second.
  Vec3 velocity() const;
  /// Sets the linear velocity; a dynamic body integrates it in the next physics step.
  void setVelocity(const Vec3& v);

  void onCreate() override;
  void onDestroy() override;

  int proxy() const { return proxy_; }
  void setProxy(int proxy) { proxy_ = proxy; }
  /// Physics says whether it integrates the body now (dynamic and taking part); the velocity
  /// is then the simulation's. Kinematic bodies never ask physics for theirs.
  void setSimulated(bool simulated) { simulated_ = simulated; }

 private:
  Vec3 velocity_{0.0f};
  int proxy_ = -1;
  bool simulated_ = false;
  // The service that gave the proxy; it takes the proxy back (-1) when it goes first.
  class Physics* physics_ = nullptr;
};

}  // namespace engine
