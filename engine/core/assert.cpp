/*
 * Ends the process on a failed check, flushing stderr first because abort need not flush open
 * streams.
 */
#include "engine/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void assertionFailed(const char* file, int line, const char* condition, const char* message) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", file, line, condition, message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine::detail
