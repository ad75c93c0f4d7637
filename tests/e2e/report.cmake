# The economy report (tools/report) on a small factory and two seeds, against the program
# itself; it needs Debian's python3 with matplotlib, and chromium for the page.
if(TARGET shoefactory)
  foreach(case figures_are_the_runs_summaries a_scene_beside_itself_differs_in_nothing
               a_bad_scene_stops_it_before_any_run
               the_page_opens_in_a_browser_and_its_charts_show_something)
    add_test(NAME report_${case}
      COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/report/report_test.py
              $<TARGET_FILE:shoefactory> Report.test_${case})
  endforeach()
endif()
