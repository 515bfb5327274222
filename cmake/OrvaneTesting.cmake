# Registers test executables with ctest. Every test runs headless (offscreen Qt),
# in a UTF-8 locale and with no proxy, so loopback servers are reached directly.
if(WIN32)
  # Debian has no GoogleTest built for Windows: built here from its sources (googletest).
  set(ORVANE_GTEST_SOURCE /usr/src/googletest)
  if(NOT EXISTS ${ORVANE_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "${ORVANE_GTEST_SOURCE} is missing: ./dev build --windows installs googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ORVANE_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

set(ORVANE_TEST_ENV
    QT_QPA_PLATFORM=offscreen
    LC_ALL=C.UTF-8
    http_proxy= https_proxy= HTTP_PROXY= HTTPS_PROXY= all_proxy= ALL_PROXY=
    no_proxy=* NO_PROXY=*)

# orvane_add_gtest(NAME SOURCES... LIBS ... [EXCLUDE gtest-pattern] [SERIAL]): EXCLUDE leaves
# those tests unregistered (say why where it is used); SERIAL runs each alone, for tests that
# change what every other test's process sees.
function(orvane_add_gtest name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT;EXCLUDE" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock orvane_warnings)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Cross-built tests are listed at test time, not build time: under Wine the listing needs
  # the prefix that only the test run sets up.
  set(mode POST_BUILD)
  if(CMAKE_CROSSCOMPILING)
    set(mode PRE_TEST)
  endif()
  set(filter)
  if(ARG_EXCLUDE)
    set(filter TEST_FILTER "-${ARG_EXCLUDE}")
  endif()
  gtest_discover_tests(${name} ${filter} TEST_LIST ${name}_TESTS
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${mode})
  # Not through gtest_discover_tests' PROPERTIES: it spreads a list value over separate
  # arguments, so the environment kept only its first entry and every property after it,
  # RUN_SERIAL and TIMEOUT with them, was lost. ctest reads this file after the one that
  # lists the discovered tests.
  if(NOT ARG_SERIAL)
    set(ARG_SERIAL FALSE)
  endif()
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT [==[${ORVANE_TEST_ENV}]==] TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${ARG_SERIAL})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()

# orvane_add_qtest(NAME SOURCES... LIBS ...): a Qt Test executable, one ctest entry.
function(orvane_add_qtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test orvane_warnings)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ORVANE_TEST_ENV}" TIMEOUT ${ARG_TIMEOUT})
endfunction()
