#pragma once
// SF_ASSERT(condition, message): a check of something the engine's own code guarantees (a
// working list empty where it is reused, a handle slot released once, a lookup that cannot
// miss). A failed one prints where it failed, the condition and the message to stderr and
// aborts.
//
// On in Debug and sanitizer builds (CMake defines SF_ASSERTS there), so the tests, the
// sanitizer run and the soak check every invariant; compiled out of Release builds, where
// the condition is not evaluated at all. Faults in input (scene files, saves) are never
// asserted: they throw or degrade as docs/engine.md says.

namespace engine::detail {

[[noreturn]] void assertionFailed(const char* file, int line, const char* condition,
                                  const char* message);

}  // namespace engine::detail

#if defined(SF_ASSERTS)
#define SF_ASSERT(condition, message)                                                             \
  do {                                                                                            \
    if (!(condition)) ::engine::detail::assertionFailed(__FILE__, __LINE__, #condition, message); \
  } while (false)
#else
// Named but not evaluated, so what only an assertion reads raises no unused warning.
#define SF_ASSERT(condition, message) \
  do {                                \
    (void)sizeof(!(condition));       \
    (void)sizeof(message);            \
  } while (false)
#endif
