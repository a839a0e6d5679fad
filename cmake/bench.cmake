# The benchmark: its own FINALE.EXE in a folder of its own, since the plug-in imports from the
# program that loads it.
add_executable(bench_host
  testbed/bench/bench_main.cpp
  testbed/bench/bench_cases.cpp
  testbed/bench/baseline.cpp
  testbed/bench/measure.cpp
)
target_link_libraries(bench_host PRIVATE testbed_host testbed_run_needs)
target_link_options(bench_host PRIVATE ${STATIC_RUNTIME})
set_target_properties(bench_host PROPERTIES OUTPUT_NAME FINALE SUFFIX .EXE RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_host orvoplayback companion)

# How fast the import is and how much memory it takes, on the largest score of a folder or on a
# large score of its own, which the benchmark runs beside itself; prints figures, asserts nothing.
add_executable(score_import_bench testbed/bench/score_import_bench.cpp)
target_link_libraries(score_import_bench PRIVATE testbed_open psapi)
target_link_options(score_import_bench PRIVATE ${STATIC_RUNTIME})
set_target_properties(score_import_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_host score_import_bench)
add_custom_target(bench_score_import
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:score_import_bench> ${ORVO_SCORES_DIR}
  DEPENDS score_import_bench USES_TERMINAL)

# What a play of millions of strikes costs to write; prints figures, asserts nothing.
add_executable(play_strikes_bench testbed/bench/play_strikes_bench.cpp)
target_link_libraries(play_strikes_bench PRIVATE testbed_open psapi)
target_link_options(play_strikes_bench PRIVATE ${STATIC_RUNTIME})
add_custom_target(bench_play_strikes
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:play_strikes_bench>
  DEPENDS play_strikes_bench USES_TERMINAL)
