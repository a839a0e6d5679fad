# Tests run the real plug-in DLL in the stand-in host under Wine. The test program is itself the
# stand-in host, named FINALE.EXE like the program the plug-in imports from.
enable_testing()
include(GoogleTest)

set(GTEST_ROOT /usr/src/googletest/googletest CACHE PATH "GoogleTest sources")
add_library(gtest STATIC ${GTEST_ROOT}/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${GTEST_ROOT}/include PRIVATE ${GTEST_ROOT})
target_compile_options(gtest PRIVATE -w)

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
add_library(orvo_probe SHARED tests/probe/probe.cpp tests/probe/probe.def)
target_link_libraries(orvo_probe PRIVATE orvo_core)
target_link_options(orvo_probe PRIVATE ${STATIC_RUNTIME})
set_target_properties(orvo_probe PROPERTIES PREFIX "" OUTPUT_NAME orvoprobe SUFFIX .dll
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)

add_executable(plugin_tests
  tests/test_main.cpp
  tests/host_fixture.cpp
  tests/shell_tests.cpp
  tests/settings_tests.cpp
  tests/bindings_tests.cpp
  tests/dialog_tests.cpp
  tests/dialog_fixture.cpp
  tests/scope_mode_tests.cpp
  tests/measure_range_tests.cpp
  tests/texts_tests.cpp
  tests/testbed_tests.cpp
  tests/playback_tests.cpp
  tests/play_scope_tests.cpp
  tests/play_run_tests.cpp
)
target_include_directories(plugin_tests PRIVATE tests plugin)
target_compile_definitions(plugin_tests PRIVATE ORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(plugin_tests PRIVATE testbed_host gtest)
# The host program's own option parser, and the program itself for the tests that run it.
target_link_libraries(plugin_tests PRIVATE play_host_options)
add_dependencies(plugin_tests play_host)
get_filename_component(_shared_scores ${ORVO_SCORES_DIR} ABSOLUTE)
# Wine's drive Z: is the Linux root.
target_compile_definitions(plugin_tests PRIVATE ORVO_SHARED_SCORES="Z:${_shared_scores}")
target_link_options(plugin_tests PRIVATE ${STATIC_RUNTIME})
set_target_properties(plugin_tests PROPERTIES OUTPUT_NAME FINALE SUFFIX .EXE RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(plugin_tests orvoplayback companion orvo_probe ${COMPANION_VARIANT_TARGETS})

# One test process per test: every test starts with a freshly loaded plug-in and companion.
# They share the prefix's registry, so CTest runs them one after another.
gtest_discover_tests(plugin_tests
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 120
  PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)

# The DLL's outward shape, read off the file itself on the build machine.
find_program(MINGW_OBJDUMP NAMES ${TOOLCHAIN_PREFIX}-objdump REQUIRED)
add_test(NAME PluginDllShape
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MINGW_OBJDUMP} -DDLL=$<TARGET_FILE:orvoplayback> -P ${CMAKE_SOURCE_DIR}/cmake/check_plugin_dll.cmake)

# The soak's bounded share: a few seeds of random use, each a process of its own.
foreach(seed 1 2 3 4)
  add_test(NAME Soak.Seed${seed} COMMAND soak_host 2000 ${seed})
  set_tests_properties(Soak.Seed${seed} PROPERTIES RUN_SERIAL TRUE TIMEOUT 600)
endforeach()
