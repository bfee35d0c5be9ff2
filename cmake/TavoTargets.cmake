# One place that gives every target of the project the same language level,
# warnings and sanitizer flags, and registers test programs with CTest.

function(tavo_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
  if(TAVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    SQLITE_HAS_CODEC)
  # Files are collected by glob. When the list changes, moc must look at the
  # new headers again: forgetting the moc step's time stamp makes it run.
  get_target_property(sources ${target} SOURCES)
  set(listing_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${listing_file})
    file(READ ${listing_file} previous)
  endif()
  if(NOT previous STREQUAL "${sources}")
    file(WRITE ${listing_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
  if(TAVO_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# tavo_add_test_suite(<name> SOURCES ... LIBS ...)
# One executable per test folder; every GoogleTest case is listed in CTest.
function(tavo_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tavo_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One variable only: PROPERTIES is flattened into one list, so a second
    # "A=1;B=2" entry would be read as a property name and swallow TIMEOUT.
    # The test programs choose the offscreen platform themselves (TestMain).
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
               TIMEOUT 300)
endfunction()
