# The program's shared frame, driven from outside one step at a time as every platform drives
# it: the input timeline's timing and how a run ends.
add_executable(frame_tests ${CMAKE_CURRENT_SOURCE_DIR}/e2e/frame_test.cpp)
target_link_libraries(frame_tests PRIVATE sf_app GTest::gtest GTest::gtest_main sf_warnings)
target_compile_definitions(frame_tests PRIVATE SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(frame_tests DISCOVERY_MODE PRE_TEST)
