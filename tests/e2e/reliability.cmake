# Reliability of the program as players get it: broken saves and SIGKILL through the real
# binary; the soak (label "soak", run by `make soak`) plays long under the sanitizers.
if(TARGET shoefactory)
  add_executable(reliability_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/bad_scene_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/broken_save_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/crash_safety_test.cpp)
  target_include_directories(reliability_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(reliability_tests PRIVATE SQLite::SQLite3 GTest::gtest GTest::gtest_main sf_warnings)
  target_compile_definitions(reliability_tests PRIVATE
    SF_PROGRAM="$<TARGET_FILE:shoefactory>"
    SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(reliability_tests shoefactory)
  gtest_discover_tests(reliability_tests DISCOVERY_MODE PRE_TEST)
endif()

add_executable(soak_tests ${CMAKE_CURRENT_SOURCE_DIR}/e2e/soak_test.cpp)
target_link_libraries(soak_tests PRIVATE sf_app GTest::gtest GTest::gtest_main sf_warnings)
target_compile_definitions(soak_tests PRIVATE SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(soak_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS soak)
