/*
 * Makes the worker behaviour known to the component registry passed in.
 */
#include "game/workers/components.h"

#include "game/workers/WorkerAI.h"

namespace game {

void registerWorkerComponents(engine::ComponentRegistry& registry) { registry.add<WorkerAI>(); }

}  // namespace game
