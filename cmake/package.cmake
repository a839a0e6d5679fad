# The release zip: the plug-in as built less its debugging sections, how to install it, and the
# licence. Only the "release" component goes in, so that nothing else the build installs can slip
# into it.
set(RELEASE_FILES ${CMAKE_BINARY_DIR}/release)
# Written by every link of the plug-in, so that ./run.sh package, which builds only the plug-in,
# packs the copy of the DLL it just linked.
set(RELEASE_PLUGIN ${RELEASE_FILES}/$<TARGET_FILE_NAME:orvoplayback>)
plugin_release_copy(orvoplayback ${RELEASE_PLUGIN})
# Windows users read these in Notepad.
configure_file(${CMAKE_SOURCE_DIR}/packaging/INSTALL.txt ${RELEASE_FILES}/INSTALL.txt @ONLY NEWLINE_STYLE WIN32)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${RELEASE_FILES}/LICENSE.txt @ONLY NEWLINE_STYLE WIN32)

# ./run.sh package builds the plug-in alone before packing; packing need not build everything.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(PROGRAMS ${RELEASE_PLUGIN} DESTINATION . COMPONENT release)
install(FILES ${RELEASE_FILES}/INSTALL.txt ${RELEASE_FILES}/LICENSE.txt DESTINATION . COMPONENT release)

set(RELEASE_ZIP_NAME orvoplayback9798-${ORVO_VERSION}-win32)
set(RELEASE_ZIP ${CMAKE_BINARY_DIR}/${RELEASE_ZIP_NAME}.zip)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME orvoplayback9798)
set(CPACK_PACKAGE_VENDOR "The orvoplayback developers")
set(CPACK_PACKAGE_VERSION ${ORVO_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${RELEASE_ZIP_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};release;/")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)
