# The factory level as the program runs it: it loads, plays thirty game seconds headless and
# prints its summary.
if(TARGET shoefactory)
  add_test(NAME level_runs_headless
    COMMAND shoefactory --headless --scene ${PROJECT_SOURCE_DIR}/scenes/factory.json --fresh
            --seconds 30 --frame-dt 0.02 --summary json)
  set_tests_properties(level_runs_headless PROPERTIES PASS_REGULAR_EXPRESSION "\"fixed_steps\":1500,.*\"objects\":[0-9]+.*\"startup_ms\":[0-9]")
endif()
