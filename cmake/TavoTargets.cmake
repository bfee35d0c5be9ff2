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

# Build time (docs/features/build-time.md): precompiled headers and
# CMake's unity build.
#
# tavo_fast_build(<target> PCH <header>... | REUSE <host target> [UNITY])
#   PCH      precompiles these headers for the target (the Qt and standard
#            headers nearly every unit reads);
#   REUSE    uses the precompiled headers of <host> (same compiler flags);
#   UNITY    compiles the target's units folder by folder as one unit each
#            (UNITY_BUILD_MODE GROUP): a unit added in a folder only joins
#            that folder's group. A unit whose file-local names clash with a
#            neighbour's stays out with
#              set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
#            (see tavo_unity_exclusions below).
# TAVO_FAST_BUILD=OFF turns both off (to check that every unit compiles on
# its own, as with -DCMAKE_UNITY_BUILD=OFF).
option(TAVO_FAST_BUILD "Precompiled headers and unity build" ON)

# Units that cannot share a unity group with their folder's others: each
# keeps file-local names (an anonymous namespace's g_mutex, g_instance,
# kVendido...) that a neighbour in its folder also uses. A new clash shows as
# "redefinition of ... {anonymous}::name" in a Unity/unity_<folder>_cxx.cxx
# file: add the unit here (its path from the repository's root).
set(TAVO_UNITY_EXCLUDED
  src/config/Tavo.PDV.ImpressaoTemplates.cpp
  src/config/Tavo.Server.Config.cpp
  src/config/Tavo.Web.Config.cpp
  src/framework/Tavo.Interception.cpp
  src/framework/Tavo.ProgramFolder.cpp
  src/store/Tavo.PDV.VendaCamarote.BC.cpp
  # Not a clash: the test programs' main() must stay an object of its own in
  # the fixtures' library, so that a program with its own main (tavo-night)
  # links the fixtures without it.
  tests/support/TestMain.cpp)

function(tavo_fast_build target)
  if(NOT TAVO_FAST_BUILD)
    return()
  endif()
  cmake_parse_arguments(ARG "UNITY" "REUSE" "PCH" ${ARGN})
  if(ARG_REUSE)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE})
  elseif(ARG_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_PCH})
  endif()
  if(ARG_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
      if(relative IN_LIST TAVO_UNITY_EXCLUDED)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        continue()
      endif()
      get_filename_component(folder ${relative} DIRECTORY)
      string(MAKE_C_IDENTIFIER "${folder}" group)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    endforeach()
  endif()
endfunction()

# The host of the precompiled standard and QtCore headers: a target with
# QtCore's definitions only, so that every target, whatever else it defines,
# can use them (GCC refuses a precompiled header made with a macro the user
# does not define).
function(tavo_pch_host)
  if(NOT TAVO_FAST_BUILD OR TARGET tavo_pch_core)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/tavo_pch_core.cpp)
  file(WRITE ${source} "// The precompiled headers' host: no code of its own.\n")
  add_library(tavo_pch_core OBJECT ${source})
  tavo_target_defaults(tavo_pch_core)
  set_target_properties(tavo_pch_core PROPERTIES AUTOMOC OFF)
  target_link_libraries(tavo_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(tavo_pch_core PRIVATE ${TAVO_PCH_CORE})
endfunction()

# The headers precompiled for every target: the standard library's and
# QtCore's most read, then those of the widgets for the screens' targets.
set(TAVO_PCH_CORE
  <algorithm> <atomic> <chrono> <functional> <memory> <mutex> <optional> <string> <vector>
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QObject>
  <QString> <QStringList> <QVariant> <QJsonArray> <QJsonDocument> <QJsonObject>)
set(TAVO_PCH_UI ${TAVO_PCH_CORE}
  <QApplication> <QDialog> <QFrame> <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter>
  <QPixmap> <QPushButton> <QVBoxLayout> <QWidget>)
# The tests' own: GoogleTest, GoogleMock and QtTest on top of the screens'.
set(TAVO_PCH_TEST ${TAVO_PCH_UI}
  <QTemporaryDir> <QProcess> <QTest> <gtest/gtest.h> <gmock/gmock.h>)
