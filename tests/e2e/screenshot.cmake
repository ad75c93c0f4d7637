# The game in a window under Xvfb with Mesa's software GL: a screenshot checked against the
# scene it shows. Skipped where xvfb-run is missing (scripts/install-deps installs it).
add_executable(screenshot_check ${CMAKE_CURRENT_LIST_DIR}/screenshot_check.cpp)
target_link_libraries(screenshot_check PRIVATE sf_render sf_game sf_engine sf_warnings)

function(sf_screenshot_test name scene)
  add_test(NAME ${name}
           COMMAND screenshot_check --game $<TARGET_FILE:shoefactory> --scene ${scene}
                   --out ${CMAKE_CURRENT_BINARY_DIR}/${name}.png --frames 30 ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endfunction()

sf_screenshot_test(e2e.screenshot ${CMAKE_CURRENT_LIST_DIR}/../data/scenes/render_check.json)
if(EXISTS ${PROJECT_SOURCE_DIR}/scenes/factory.json)
  # The default level after the start button: the game panel's label over the factory floor.
  sf_screenshot_test(e2e.screenshot_factory ${PROJECT_SOURCE_DIR}/scenes/factory.json --tap-start)
endif()
