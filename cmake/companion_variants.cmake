# The stand-in companion and its variants: one source, export lists generated from exports.txt.
set(COMPANION_EXPORTS_TABLE ${CMAKE_SOURCE_DIR}/testbed/companion/exports.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${COMPANION_EXPORTS_TABLE})
file(STRINGS ${COMPANION_EXPORTS_TABLE} COMPANION_EXPORT_ROWS REGEX "^[0-9]")

# Stubs for the names that are bound but never called, shared by all variants.
set(COMPANION_GENERATED ${CMAKE_BINARY_DIR}/testbed/companion/generated)
set(_inc "// Generated from exports.txt.\n")
foreach(row IN LISTS COMPANION_EXPORT_ROWS)
  if(row MATCHES "^([0-9]+)[ \t]+([A-Za-z_0-9]+)[ \t]+unused")
    string(APPEND _inc "FENNIX_UNUSED_EXPORT(${CMAKE_MATCH_2})\n")
  endif()
endforeach()
file(CONFIGURE OUTPUT ${COMPANION_GENERATED}/unused_exports.inc CONTENT "${_inc}")

# add_companion_variant(<target> <folder> [LAST_ORDER n] [OMIT names...] [DEFINES defs...])
# Builds Fennix9798.fxt into <folder>, exporting every name of the table up to LAST_ORDER
# except those in OMIT.
function(add_companion_variant target folder)
  cmake_parse_arguments(V "" "LAST_ORDER" "OMIT;DEFINES" ${ARGN})
  if(NOT DEFINED V_LAST_ORDER)
    set(V_LAST_ORDER 84)
  endif()
  set(def "; Generated from exports.txt.\nEXPORTS\n    FinaleExtensionVersion\n    FinaleExtensionInit\n")
  foreach(row IN LISTS COMPANION_EXPORT_ROWS)
    string(REGEX MATCH "^([0-9]+)[ \t]+([A-Za-z_0-9]+)" _ "${row}")
    if(CMAKE_MATCH_1 GREATER V_LAST_ORDER OR "${CMAKE_MATCH_2}" IN_LIST V_OMIT)
      continue()
    endif()
    string(APPEND def "    ${CMAKE_MATCH_2}\n")
  endforeach()
  set(def_file ${COMPANION_GENERATED}/${target}.def)
  file(CONFIGURE OUTPUT ${def_file} CONTENT "${def}")

  # The source is compiled once per set of definitions; variants that differ only by their
  # export list link the same objects.
  string(MD5 objects_key "${V_DEFINES}")
  set(objects companion_objects_${objects_key})
  if(NOT TARGET ${objects})
    add_library(${objects} OBJECT testbed/companion/companion.cpp)
    target_include_directories(${objects} PRIVATE testbed ${COMPANION_GENERATED})
    target_compile_definitions(${objects} PRIVATE ${V_DEFINES})
  endif()
  add_library(${target} SHARED $<TARGET_OBJECTS:${objects}> ${def_file})
  target_link_options(${target} PRIVATE ${STATIC_RUNTIME})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME Fennix9798 SUFFIX .fxt
    RUNTIME_OUTPUT_DIRECTORY ${folder} LIBRARY_OUTPUT_DIRECTORY ${folder})
endfunction()
