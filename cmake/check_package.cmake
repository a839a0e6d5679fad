# Unpacks the release zip, checks what is in it, and lays out a Plug-ins folder the way a Windows
# user installs it: the zip's plug-in beside the companion. The package tests then start it there.
#   cmake -DZIP=... -DTOP=... -DDLL=... -DCOMPANION=... -DVARIANT=... -DOUT=... -P check_package.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT EXISTS ${ZIP})
  message(FATAL_ERROR "no release zip at ${ZIP}")
endif()
foreach(dir unzipped Plug-ins companion-variants)
  file(REMOVE_RECURSE ${OUT}/${dir})
endforeach()
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${OUT}/unzipped)

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${OUT}/unzipped ${OUT}/unzipped/*)
list(SORT entries)
set(expected ${TOP} ${TOP}/INSTALL.txt ${TOP}/LICENSE.txt ${TOP}/orvoplayback9798.fxt)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "the zip holds '${entries}', expected '${expected}'")
endif()

# The very file the tests ran, not a build of its own.
file(SHA256 ${DLL} built)
file(SHA256 ${OUT}/unzipped/${TOP}/orvoplayback9798.fxt packed)
if(NOT built STREQUAL packed)
  message(FATAL_ERROR "the zip's orvoplayback9798.fxt differs from ${DLL}")
endif()

# file(READ) drops the CR of each CR LF, so the bytes it dropped count the lines that have one.
foreach(text INSTALL.txt LICENSE.txt)
  file(SIZE ${OUT}/unzipped/${TOP}/${text} bytes)
  file(READ ${OUT}/unzipped/${TOP}/${text} content)
  string(LENGTH "${content}" read)
  string(REGEX REPLACE "[^\n]" "" ends "${content}")
  string(LENGTH "${ends}" lines)
  math(EXPR crs "${bytes} - ${read}")
  if(NOT crs EQUAL lines OR lines EQUAL 0)
    message(FATAL_ERROR "${text}: ${crs} of its ${lines} lines end in CR LF, all should")
  endif()
endforeach()
# The release INSTALL.txt names is the one in the zip's name.
file(STRINGS ${OUT}/unzipped/${TOP}/INSTALL.txt heading LIMIT_COUNT 1)
if(NOT heading MATCHES "release ([^ \r]+)" OR NOT TOP MATCHES "-${CMAKE_MATCH_1}-win32$")
  message(FATAL_ERROR "INSTALL.txt begins '${heading}', which does not name the version in ${TOP}")
endif()
file(READ ${OUT}/unzipped/${TOP}/LICENSE.txt licence)
foreach(line "MIT License" "Copyright (c) 2026 The orvoplayback developers")
  string(FIND "${licence}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "LICENSE.txt lacks '${line}'")
  endif()
endforeach()

file(COPY ${OUT}/unzipped/${TOP}/orvoplayback9798.fxt ${COMPANION} DESTINATION ${OUT}/Plug-ins)
file(COPY ${VARIANT}/Fennix9798.fxt DESTINATION ${OUT}/companion-variants/no-initbyfinale)
message(STATUS "${ZIP}: ${entries}")
