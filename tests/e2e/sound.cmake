# The game's sound through the real OpenAL, recorded by OpenAL Soft's wave writer.
add_executable(sound_device_tests ${CMAKE_CURRENT_SOURCE_DIR}/e2e/sound_device_test.cpp)
target_link_libraries(sound_device_tests PRIVATE sf_app GTest::gtest GTest::gtest_main sf_warnings)
target_compile_definitions(sound_device_tests PRIVATE SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           SF_PROGRAM="$<TARGET_FILE:shoefactory>")
add_dependencies(sound_device_tests shoefactory)
gtest_discover_tests(sound_device_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)
# The committed sounds are the ones their script makes (no sox needed: hashes in MANIFEST).
add_test(NAME assets.sounds_fresh
         COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/assets/sounds/check.cmake)
