# The program itself: `--autoplay --summary json` prints one object with the run's counters.
if(TARGET shoefactory)
  add_test(NAME autoplay_program_prints_its_summary
    COMMAND shoefactory --headless --autoplay --seconds 150 --frame-dt 0.02 --fresh --seed 3
            --scene ${PROJECT_SOURCE_DIR}/tests/bot/autoplay_small_factory.json --summary json)
  set_tests_properties(autoplay_program_prints_its_summary PROPERTIES
    PASS_REGULAR_EXPRESSION "\"customers_served\":[1-9].*\"shoes_sold\":[1-9].*\"tutorial\":\\{\"AyakkabiUretimi\":1")
endif()
