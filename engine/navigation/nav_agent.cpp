/*
 * Passes an agent's calls on to its world's Navigation service, which does the path work and
 * writes the agent's private state. The agent joins the service on creation and leaves it on
 * destruction.
 */
#include "engine/navigation/nav_agent.h"

#include "engine/core/world.h"
#include "engine/navigation/navigation.h"

namespace engine {

Navigation& NavAgent::navigation() const { return world().navigation(); }

bool NavAgent::setDestination(const Vec3& target) {
  return navigation().setDestination(*this, target);
}

Vec3 NavAgent::destination() const { return hasDestination_ ? destination_ : object().position(); }

void NavAgent::setStopped(bool stopped) { navigation().setStopped(*this, stopped); }

float NavAgent::remainingDistance() const { return navigation().remainingDistance(*this); }

bool NavAgent::hasPath() const { return navigation().hasPath(*this); }

void NavAgent::warp(const Vec3& position) { navigation().warp(*this, position); }

void NavAgent::onCreate() { navigation().add(*this); }

void NavAgent::onDestroy() {
  // Uses a lookup that can give null, so removal is skipped when there is no service.
  if (Navigation* n = world().findService<Navigation>()) n->remove(*this);
}

}  // namespace engine
