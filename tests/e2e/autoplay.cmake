# The autoplay bot's tests: its legs and eyes on small worlds, its whole loop on a small
# factory of its own, and the twenty-minute run on the real level. The bot's sources are
# compiled in by name (not the whole app folder, which also holds the window).
add_executable(autoplay_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/autoplay_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/autoplay_parts_test.cpp
  ${PROJECT_SOURCE_DIR}/app/autoplay.cpp
  ${PROJECT_SOURCE_DIR}/app/bot_mover.cpp
  ${PROJECT_SOURCE_DIR}/app/bot_view.cpp
  ${PROJECT_SOURCE_DIR}/app/run_stats.cpp
  ${PROJECT_SOURCE_DIR}/app/summary.cpp
  ${PROJECT_SOURCE_DIR}/app/session.cpp)
target_link_libraries(autoplay_tests PRIVATE sf_render sf_game sf_engine GTest::gtest GTest::gtest_main sf_warnings)
target_compile_definitions(autoplay_tests PRIVATE
  SF_DEFAULT_SCENE="${PROJECT_SOURCE_DIR}/scenes/factory.json"
  SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(autoplay_tests DISCOVERY_MODE PRE_TEST)

# The program itself: `--autoplay --summary json` prints one object with the run's counters.
if(TARGET shoefactory)
  add_test(NAME autoplay_program_prints_its_summary
    COMMAND shoefactory --headless --autoplay --seconds 150 --frame-dt 0.02 --fresh --seed 3
            --scene ${CMAKE_CURRENT_SOURCE_DIR}/e2e/autoplay_small_factory.json --summary json)
  set_tests_properties(autoplay_program_prints_its_summary PROPERTIES
    PASS_REGULAR_EXPRESSION "\"customers_served\":[1-9].*\"shoes_sold\":[1-9].*\"tutorial\":\\{\"AyakkabiUretimi\":1")
endif()
