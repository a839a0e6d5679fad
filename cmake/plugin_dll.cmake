# The plug-in's sources, and the one function that makes a plug-in DLL of them: the release build
# and the hardened test build are the same sources with other flags.
set(PLUGIN_CORE_SOURCES
  plugin/shell/settings.cpp
  plugin/bindings/fennix_bindings.cpp
  plugin/bindings/companion_loader.cpp
  plugin/bindings/handshake.cpp
  plugin/bindings/companion_wrappers.cpp
  plugin/texts/text_tables.cpp
  plugin/dialog/dialog_controls.cpp
  plugin/dialog/playback_dialog.cpp
  plugin/dialog/scope_modes.cpp
  plugin/dialog/measure_range.cpp
  plugin/playback/temporary_iu_list.cpp
  plugin/playback/status_bar.cpp
  plugin/playback/measure_trimming.cpp
  plugin/playback/play_request.cpp
  plugin/texts/dialog_texts.cpp
)
# The entry points, the export list, the dialog template and the release version.
set(PLUGIN_ENTRY_SOURCES
  plugin/shell/entry_points.cpp
  plugin/orvoplayback.def
  plugin/dialog/playback_dialog.rc
  plugin/shell/version.rc
)
configure_file(plugin/shell/version.h.in ${CMAKE_BINARY_DIR}/generated/shell/version.h @ONLY)

# add_plugin_dll(<target> <folder> [COMPILE_OPTIONS opts...] [LINK_OPTIONS opts...] [LIBRARIES libs...])
# Builds orvoplayback9798.fxt into <folder>. Everything but the entry points is <target>_core, so
# that the tests' probe can link the very code the DLL holds.
function(add_plugin_dll target folder)
  cmake_parse_arguments(P "" "" "COMPILE_OPTIONS;LINK_OPTIONS;LIBRARIES" ${ARGN})
  add_library(${target}_core STATIC ${PLUGIN_CORE_SOURCES})
  target_include_directories(${target}_core PUBLIC plugin)
  target_compile_options(${target}_core PUBLIC -fno-exceptions -fno-rtti ${P_COMPILE_OPTIONS})
  target_link_libraries(${target}_core PUBLIC finale_host advapi32 user32 kernel32)

  add_library(${target} SHARED ${PLUGIN_ENTRY_SOURCES})
  # The version resource reads the generated version header.
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${target}_core ${P_LIBRARIES})
  target_link_options(${target} PRIVATE ${STATIC_RUNTIME} ${P_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME orvoplayback9798 SUFFIX .fxt
    RUNTIME_OUTPUT_DIRECTORY ${folder} LIBRARY_OUTPUT_DIRECTORY ${folder})
endfunction()

# plugin_release_copy(<target> <file>)
# Writes <file> after every link of <target>: the DLL as the release ships it, without the
# debugging sections and symbols the static runtime brings. The build's DLL keeps them for the
# debugger; the code and data are the same bytes at the same addresses. MSVC writes its debugging
# information to a PDB beside the DLL, so there the copy is the DLL as linked.
function(plugin_release_copy target file)
  if(MSVC)
    set(copy ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${file})
  elseif(CMAKE_STRIP)
    set(copy ${CMAKE_STRIP} --strip-all -o ${file} $<TARGET_FILE:${target}>)
  else()
    message(FATAL_ERROR "No strip program for the release copy of ${target}: set CMAKE_STRIP")
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${copy}
    VERBATIM)
endfunction()
