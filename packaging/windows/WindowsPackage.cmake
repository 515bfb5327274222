# The Windows downloads, beside the programs in the build folder: orvane-VERSION-win64.zip (a
# portable folder: the program and a short readme) and orvane-VERSION-setup.exe (NSIS, per
# user). Every time in them is ORVANE_SOURCE_DATE_EPOCH, so one commit gives the same bytes.
find_program(ORVANE_MAKENSIS makensis)
find_program(ORVANE_ZIP zip)
if(NOT ORVANE_MAKENSIS OR NOT ORVANE_ZIP)
  message(FATAL_ERROR "makensis or zip is missing: ./dev build --windows installs nsis and zip "
                      "(or configure with -DORVANE_WINDOWS_PACKAGE=OFF)")
endif()
if(NOT CMAKE_STRIP)
  message(FATAL_ERROR "no strip for the Windows build: ./dev build --windows installs "
                      "binutils-mingw-w64-x86-64")
endif()

set(ORVANE_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/orvane-${PROJECT_VERSION}-win64.zip)
set(ORVANE_WINDOWS_SETUP ${PROJECT_BINARY_DIR}/orvane-${PROJECT_VERSION}-setup.exe)
# The program as both downloads hold it (stripped), for the tests.
set(ORVANE_WINDOWS_PACKAGED_EXE
    ${CMAKE_CURRENT_BINARY_DIR}/windows-package/orvane-${PROJECT_VERSION}/orvane.exe)
set(dir ${CMAKE_CURRENT_LIST_DIR})
# The readme in Windows' line ends, so that every editor there shows its lines.
configure_file(${dir}/readme.txt.in ${CMAKE_CURRENT_BINARY_DIR}/windows-readme.txt @ONLY
               NEWLINE_STYLE CRLF)
add_custom_command(
  OUTPUT ${ORVANE_WINDOWS_ZIP} ${ORVANE_WINDOWS_SETUP} ${ORVANE_WINDOWS_PACKAGED_EXE}
  COMMAND ${CMAKE_COMMAND}
    -DEXE=$<TARGET_FILE:orvane>
    -DREADME=${CMAKE_CURRENT_BINARY_DIR}/windows-readme.txt
    -DNSI=${dir}/orvane.nsi
    -DICON=${PROJECT_SOURCE_DIR}/assets/orvane.ico
    -DVERSION=${PROJECT_VERSION}
    -DEPOCH=${ORVANE_SOURCE_DATE_EPOCH}
    -DSTRIP=${CMAKE_STRIP}
    -DZIP=${ORVANE_ZIP}
    -DMAKENSIS=${ORVANE_MAKENSIS}
    -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/windows-package
    -DZIP_OUT=${ORVANE_WINDOWS_ZIP}
    -DSETUP_OUT=${ORVANE_WINDOWS_SETUP}
    -P ${dir}/make_packages.cmake
  DEPENDS orvane ${dir}/make_packages.cmake ${dir}/orvane.nsi
    ${CMAKE_CURRENT_BINARY_DIR}/windows-readme.txt ${PROJECT_SOURCE_DIR}/assets/orvane.ico
  COMMENT "Making the Windows zip and installer"
  VERBATIM)
add_custom_target(windows_packages ALL DEPENDS ${ORVANE_WINDOWS_ZIP} ${ORVANE_WINDOWS_SETUP})
