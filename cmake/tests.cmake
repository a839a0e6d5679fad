# Tests run the real plug-in DLL in the stand-in host under Wine. The test program is itself the
# stand-in host, named FINALE.EXE like the program the plug-in imports from.
enable_testing()
include(GoogleTest)

set(GTEST_ROOT /usr/src/googletest/googletest CACHE PATH "GoogleTest sources")
add_library(gtest STATIC ${GTEST_ROOT}/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${GTEST_ROOT}/include PRIVATE ${GTEST_ROOT})
target_compile_options(gtest PRIVATE -w)
# Its thread-safe form starts a watcher thread for the first thread that reports; a test program
# that ends while that thread is still starting crashes inside Wine at its exit. Every test reports
# from the one thread.
target_compile_definitions(gtest PUBLIC GTEST_IS_THREADSAFE=0)
target_compile_options(gtest PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/gtest_one_thread.h)

# Companion variants for the loader's failure cases, each a real DLL in a folder of its own.
set(VARIANTS ${CMAKE_BINARY_DIR}/companion-variants)
add_companion_variant(companion_v1 ${VARIANTS}/version1 LAST_ORDER 52 DEFINES FENNIX_STANDIN_VERSION=1)
add_companion_variant(companion_no_translatestring ${VARIANTS}/no-translatestring OMIT pFTX_TranslateString)
add_companion_variant(companion_no_countitems_loadurl ${VARIANTS}/no-countitems-loadurl
  OMIT pFTX_CountItems pFTX_LoadURL)
add_companion_variant(companion_no_initbyfinale ${VARIANTS}/no-initbyfinale OMIT pFENNIX_InitByFinale)
add_companion_variant(companion_handshake_0 ${VARIANTS}/handshake-0 DEFINES FENNIX_STANDIN_HANDSHAKE=0)
add_companion_variant(companion_handshake_10000 ${VARIANTS}/handshake-10000 DEFINES FENNIX_STANDIN_HANDSHAKE=0x10000)
add_companion_variant(companion_handshake_10001 ${VARIANTS}/handshake-10001 DEFINES FENNIX_STANDIN_HANDSHAKE=0x10001)
set(COMPANION_VARIANT_TARGETS companion_v1 companion_no_translatestring companion_no_countitems_loadurl
  companion_no_initbyfinale companion_handshake_0 companion_handshake_10000 companion_handshake_10001)

# The plug-in's own code behind a few test exports, for what no entry point reaches yet.
add_library(orvo_probe SHARED tests/plugin/probe/probe.cpp tests/plugin/probe/probe.def)
target_link_libraries(orvo_probe PRIVATE orvoplayback_core)
target_link_options(orvo_probe PRIVATE ${STATIC_RUNTIME})
set_target_properties(orvo_probe PROPERTIES PREFIX "" OUTPUT_NAME orvoprobe SUFFIX .dll
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)

# What every test program shares: GoogleTest's main and the fresh stand-in host per test. Each test
# program links the host's objects itself, so that the linker keeps every function the host's export
# list names.
add_library(host_test_fixture OBJECT tests/support/test_main.cpp tests/support/host_fixture.cpp)
target_include_directories(host_test_fixture PUBLIC tests)
target_compile_definitions(host_test_fixture PUBLIC ORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(host_test_fixture PUBLIC testbed_host testbed_score gtest)

add_executable(plugin_tests
  tests/plugin/shell_tests.cpp
  tests/plugin/settings_tests.cpp
  tests/plugin/bindings_tests.cpp
  tests/support/dialog_fixture.cpp
  tests/plugin/dialog_template_tests.cpp
  tests/plugin/dialog_controls_tests.cpp
  tests/plugin/dialog_routing_tests.cpp
  tests/plugin/dialog_open_tests.cpp
  tests/plugin/dialog_close_tests.cpp
  tests/plugin/dialog_position_tests.cpp
  tests/plugin/dialog_activation_tests.cpp
  tests/plugin/dialog_host_event_tests.cpp
  tests/plugin/dialog_picture_tests.cpp
  tests/plugin/scope_mode_tests.cpp
  tests/plugin/scope_list_tests.cpp
  tests/plugin/scope_activation_tests.cpp
  tests/plugin/scope_event_tests.cpp
  tests/plugin/measure_range_tests.cpp
  tests/plugin/measure_range_spin_tests.cpp
  tests/plugin/measure_range_validation_tests.cpp
  tests/plugin/texts_tests.cpp
  tests/testbed/testbed_tests.cpp
  tests/plugin/playback_tests.cpp
  tests/plugin/playback_request_tests.cpp
  tests/plugin/play_scope_tests.cpp
  tests/plugin/companion_fault_tests.cpp
  tests/plugin/stored_settings_tests.cpp
  tests/run/play_options_tests.cpp
  tests/run/play_run_tests.cpp
  tests/run/run_memory_tests.cpp
  tests/run/interactive_run_tests.cpp
  tests/run/run_midi_tests.cpp
  tests/run/run_names_tests.cpp
  tests/run/play_cut_tests.cpp
  tests/run/run_edges_tests.cpp
  tests/testbed/companion_words_tests.cpp
  tests/testbed/window_caption_tests.cpp
  tests/run/many_scores_tests.cpp
  tests/testbed/interactive_view_tests.cpp
  tests/support/test_files.cpp
  tests/support/score_xml.cpp
  tests/support/host_process.cpp
  tests/testbed/score_import_tests.cpp
  tests/support/midi_reader.cpp
  tests/testbed/hard_score_tests.cpp
  tests/testbed/hostile_number_tests.cpp
  tests/testbed/hard_real_score_tests.cpp
  tests/listen/midi_tests.cpp
  tests/listen/midi_playback_tests.cpp
  tests/listen/midi_marks_tests.cpp
  tests/listen/piano_roll_tests.cpp
  tests/listen/play_plan_tests.cpp
  tests/listen/vocabulary_tests.cpp
  tests/listen/piano_roll_reading_tests.cpp
  tests/listen/midi_read_back_tests.cpp
  tests/listen/played_time_tests.cpp
)
# The host program's own option parser, the score and listening rooms, the one opening of a score and
# the zip writer, and the program itself for the tests that run it; the system's imaging codecs open
# the pictures it writes, and its process counters tell a run's memory.
target_link_libraries(plugin_tests PRIVATE host_test_fixture testbed_host testbed_run testbed_open
  testbed_listen testbed_zip_writer windowscodecs psapi)
add_dependencies(plugin_tests play_host)
# The shared scores, read where they lie.
get_filename_component(_shared_scores ${ORVO_SCORES_DIR} ABSOLUTE)
target_compile_definitions(plugin_tests PRIVATE ORVO_SCORES_DIR="${_shared_scores}")
target_link_options(plugin_tests PRIVATE ${STATIC_RUNTIME})
set_target_properties(plugin_tests PROPERTIES OUTPUT_NAME FINALE SUFFIX .EXE RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(plugin_tests orvoplayback companion orvo_probe ${COMPANION_VARIANT_TARGETS})

# One test process per test: every test starts with a freshly loaded plug-in and companion. Each
# runs in a slot of its own (cmake/wine-run.sh: a copy of the prefix with its own wine server and
# display), so CTest runs them side by side.
gtest_discover_tests(plugin_tests
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 120
  PROPERTIES TIMEOUT 300)

# The DLL's outward shape, read off the file itself on the build machine.
find_program(MINGW_OBJDUMP NAMES ${TOOLCHAIN_PREFIX}-objdump REQUIRED)
add_test(NAME PluginDllShape
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DDLL=$<TARGET_FILE:orvoplayback> -P ${CMAKE_SOURCE_DIR}/cmake/check_plugin_dll.cmake)

# ---- the release zip ------------------------------------------------------------------------------
# Packs it as ./run.sh package does, unpacks and checks it, then a stand-in host placed beside the
# unpacked Plug-ins folder starts the zip's plug-in the normal way and compares it with the build's.
set(PACKAGE_CHECK ${CMAKE_BINARY_DIR}/package-check)
add_executable(package_tests tests/plugin/package_tests.cpp)
# Wine's drive Z: is the Linux root.
target_compile_definitions(package_tests PRIVATE ORVO_RELEASE_TOP="${RELEASE_ZIP_NAME}"
  ORVO_BUILT_PLUGIN="Z:$<TARGET_FILE:orvoplayback>")
target_link_libraries(package_tests PRIVATE host_test_fixture testbed_host version)
target_link_options(package_tests PRIVATE ${STATIC_RUNTIME})
set_target_properties(package_tests PROPERTIES OUTPUT_NAME FINALE SUFFIX .EXE RUNTIME_OUTPUT_DIRECTORY ${PACKAGE_CHECK}/host)
add_dependencies(package_tests orvoplayback companion companion_no_initbyfinale)

add_test(NAME ReleasePackage.Pack COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
add_test(NAME ReleasePackage.Contents COMMAND ${CMAKE_COMMAND} -DZIP=${RELEASE_ZIP} -DTOP=${RELEASE_ZIP_NAME}
  -DDLL=${RELEASE_PLUGIN} -DCOMPANION=$<TARGET_FILE:companion>
  -DVARIANT=$<TARGET_FILE_DIR:companion_no_initbyfinale> -DOUT=${PACKAGE_CHECK}
  -P ${CMAKE_SOURCE_DIR}/cmake/check_package.cmake)
# The packing's folders and the zip are the build's one copy, which ./run.sh package writes too.
set_tests_properties(ReleasePackage.Pack PROPERTIES FIXTURES_SETUP release_zip RESOURCE_LOCK release_zip)
set_tests_properties(ReleasePackage.Contents PROPERTIES FIXTURES_REQUIRED release_zip FIXTURES_SETUP release_unpacked
  RESOURCE_LOCK release_zip)
gtest_discover_tests(package_tests
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 120
  NO_PRETTY_VALUES
  PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED release_unpacked)

# The import fuzzer's bounded share: a few hundred mutants of each of two seeds.
foreach(seed 1 2)
  add_test(NAME ImportFuzz.Seed${seed} COMMAND import_fuzz 300 ${seed})
  # The reader's own complaints on the console ("encoding error : ...") mean a case it was let see.
  set_tests_properties(ImportFuzz.Seed${seed} PROPERTIES TIMEOUT 600 FAIL_REGULAR_EXPRESSION "error : ")
endforeach()

# The soak's bounded share: a few seeds of random use, each a process of its own.
foreach(seed 1 2 3 4)
  add_test(NAME Soak.Seed${seed} COMMAND soak_host 2000 ${seed})
  set_tests_properties(Soak.Seed${seed} PROPERTIES TIMEOUT 600)
endforeach()
# ---- companion faults: one variant per missing lookup name, and per reported version ------------
# Folders companion-variants/missing/<order> and companion-variants/version/<version>-<tiers>;
# the table-driven tests in companion_fault_tests.cpp walk the same lists.
set(FAULT_VARIANT_TARGETS)
foreach(row IN LISTS COMPANION_EXPORT_ROWS)
  string(REGEX MATCH "^([0-9]+)[ \t]+([A-Za-z_0-9]+)" _ "${row}")
  add_companion_variant(companion_missing_${CMAKE_MATCH_1} ${VARIANTS}/missing/${CMAKE_MATCH_1}
    OMIT ${CMAKE_MATCH_2})
  list(APPEND FAULT_VARIANT_TARGETS companion_missing_${CMAKE_MATCH_1})
endforeach()
set(COMPANION_FAULT_VERSIONS -1 0 1 2 3 10000)
foreach(version IN LISTS COMPANION_FAULT_VERSIONS)
  string(REPLACE "-" "m" name ${version})
  add_companion_variant(companion_version_${name}_first ${VARIANTS}/version/${version}-first-tier
    LAST_ORDER 52 DEFINES FENNIX_STANDIN_VERSION=${version})
  add_companion_variant(companion_version_${name}_both ${VARIANTS}/version/${version}-both-tiers
    DEFINES FENNIX_STANDIN_VERSION=${version})
  list(APPEND FAULT_VARIANT_TARGETS companion_version_${name}_first companion_version_${name}_both)
endforeach()
add_dependencies(plugin_tests ${FAULT_VARIANT_TARGETS})

# ---- the hardened test build of the plug-in -----------------------------------------------------
# The same sources with stack canaries and checked string and memory calls, in a folder of its
# own, so that an overrun ends the test run instead of passing unnoticed. Fortified calls and the
# canary check live in libssp, linked in statically so that nothing but system DLLs is needed.
set(HARDENED_PLUGIN_FOLDER ${CMAKE_BINARY_DIR}/Plug-ins-hardened)
add_plugin_dll(orvoplayback_hardened ${HARDENED_PLUGIN_FOLDER}
  COMPILE_OPTIONS -fstack-protector-strong -D_FORTIFY_SOURCE=2
  LINK_OPTIONS -fstack-protector-strong
  LIBRARIES -Wl,-Bstatic ssp -Wl,-Bdynamic)

# A companion whose every text is 1,000 characters long.
add_companion_variant(companion_long_texts ${VARIANTS}/long-texts DEFINES FENNIX_STANDIN_LONG_TEXTS=1000)

# Tests against the hardened build, with Wine checking the heap at every allocation and free.
# Their own program, so that the heap checking and the plug-in folder apply to them alone; any
# heap complaint fails the test even when the program survives it. Wine checks block tails and
# freed blocks only for programs whose image options ask for it, in a copy of the prefix of their
# own (cmake/wine-run.sh --heap-checks); WINEDEBUG=warn+heap then reports each fault.
set(HEAP_CHECKED_RUN ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh --heap-checks ${WINE_PREFIX})
add_executable(hardened_tests tests/plugin/long_text_tests.cpp tests/support/dialog_fixture.cpp)
target_link_libraries(hardened_tests PRIVATE host_test_fixture testbed_host)
target_link_options(hardened_tests PRIVATE ${STATIC_RUNTIME})
set_target_properties(hardened_tests PROPERTIES OUTPUT_NAME FINALE SUFFIX .EXE
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-hardened CROSSCOMPILING_EMULATOR "${HEAP_CHECKED_RUN}")
add_dependencies(hardened_tests orvoplayback_hardened companion companion_long_texts)
gtest_discover_tests(hardened_tests
  TEST_PREFIX Hardened.
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 120
  PROPERTIES TIMEOUT 120 ENVIRONMENT WINEDEBUG=warn+heap
             FAIL_REGULAR_EXPRESSION "err:heap|warn:heap|stack smashing|buffer overflow")

add_test(NAME HardenedPluginDllShape
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DDLL=$<TARGET_FILE:orvoplayback_hardened> -P ${CMAKE_SOURCE_DIR}/cmake/check_plugin_dll.cmake)

# The soak against the hardened build, with the heap checks on.
# Checking the whole heap at every call makes each step slow, so its share is small.
add_test(NAME Soak.Hardened COMMAND ${HEAP_CHECKED_RUN} $<TARGET_FILE:soak_host> 200 7 --plugins ..\\Plug-ins-hardened\\
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/soak)
set_tests_properties(Soak.Hardened PROPERTIES TIMEOUT 900 ENVIRONMENT WINEDEBUG=warn+heap
  PASS_REGULAR_EXPRESSION "plug-in: .*Plug-ins-hardened.orvoplayback9798.fxt"
  FAIL_REGULAR_EXPRESSION "err:heap|warn:heap|stack smashing|buffer overflow")

# Plays of a written and a real score rendered to audio on the Linux side and measured there.
get_filename_component(_audio_scores ${ORVO_SCORES_DIR} ABSOLUTE)
add_test(NAME AudioRender.APlayLastsItsMusicAndReleaseAtTheNormalisedLevel
  COMMAND ${CMAKE_SOURCE_DIR}/tests/listen/audio_render_test.sh ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh ${WINE_PREFIX}
    $<TARGET_FILE:play_host> ${_audio_scores} ${CMAKE_SOURCE_DIR})
set_tests_properties(AudioRender.APlayLastsItsMusicAndReleaseAtTheNormalisedLevel PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)

# ./run.sh itself as a script runs it: killed runs, runs at once, --help, audio files, what is left;
# at its edges: no display, killed outright, SIGINT ignored, bad settings, a fresh machine; and each
# command the README names, once.
set(_run_command_test ${CMAKE_SOURCE_DIR}/tests/run/run_command_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${_audio_scores})
add_test(NAME RunCommand.AsAScriptRunsIt COMMAND ${_run_command_test} script)
add_test(NAME RunCommand.AtItsEdges COMMAND ${_run_command_test} edges)
add_test(NAME RunCommand.EveryReadmeCommandOnce COMMAND ${_run_command_test} commands)
set_tests_properties(RunCommand.AsAScriptRunsIt RunCommand.AtItsEdges RunCommand.EveryReadmeCommandOnce
  PROPERTIES TIMEOUT 300)
set_tests_properties(RunCommand.EveryReadmeCommandOnce PROPERTIES RESOURCE_LOCK release_zip)
# Runs of one checkout at once, and many scores in one play.
set(_many_runs_test ${CMAKE_SOURCE_DIR}/tests/run/many_runs_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
add_test(NAME RunCommand.PlaysStartedAtOnceGoSideBySide COMMAND ${_many_runs_test} at-once)
add_test(NAME RunCommand.ManyScoresPlayInOneCommand COMMAND ${_many_runs_test} scores)
set_tests_properties(RunCommand.PlaysStartedAtOnceGoSideBySide RunCommand.ManyScoresPlayInOneCommand
  PROPERTIES TIMEOUT 300)
# The interactive window on the user's desktop, an X server of the test's own standing for it.
add_test(NAME RunCommand.TheInteractiveWindowReachesTheUsersDesktop
  COMMAND ${CMAKE_SOURCE_DIR}/tests/run/user_display_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(RunCommand.TheInteractiveWindowReachesTheUsersDesktop PROPERTIES TIMEOUT 300)
# Plays heard as they are asked, on a sound server of the test's own whose null sink is recorded.
add_test(NAME RunCommand.LivePlaysAreHeardAtOnce
  COMMAND ${CMAKE_SOURCE_DIR}/tests/listen/live_play_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(RunCommand.LivePlaysAreHeardAtOnce PROPERTIES TIMEOUT 300)
