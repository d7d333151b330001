# ostrel_add_test(NAME <name> LABELS <labels...> SOURCES <files...>
#                 [LIBRARIES <targets...>] [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value...>]
#                 [WRAPPER <command...>] [TARGET <existing test executable>]
#                 [ARGUMENTS <words...>])
#
# Builds one Qt Test executable and registers it with ctest. Every test runs
# with the offscreen platform and a HOME and XDG folders of its own under the
# build tree, emptied before each run, so no test touches a real user's files.
# A window draws a frame as soon as it is asked for one, not after the
# platform's usual pause of a few milliseconds: the view tests wait for
# thousands of frames. WRAPPER runs the test through a command (scripts/with-secret-service gives
# it a session bus and a Secret Service); TARGET registers an executable made
# by an earlier call once more, under another name, instead of building one;
# ARGUMENTS are given to the test program.
function(ostrel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;TARGET" "LABELS;SOURCES;LIBRARIES;ENVIRONMENT;WRAPPER;ARGUMENTS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_TARGET)
    set(exe ${T_TARGET})
  else()
    set(exe ${T_NAME})
    ostrel_add_test_executable(${T_NAME} ${T_SOURCES} LIBRARIES ${T_LIBRARIES})
  endif()
  string(REPLACE ";" "|" wrapper "${T_WRAPPER}")
  string(REPLACE ";" "|" arguments "${T_ARGUMENTS}")

  set(home "${CMAKE_BINARY_DIR}/test-homes/${T_NAME}")
  add_test(NAME ${T_NAME}
    COMMAND ${CMAKE_COMMAND} -E env
      HOME=${home}
      XDG_CONFIG_HOME=${home}/.config
      XDG_DATA_HOME=${home}/.local/share
      XDG_CACHE_HOME=${home}/.cache
      XDG_STATE_HOME=${home}/.local/state
      QT_QPA_PLATFORM=offscreen
      QTWEBENGINE_DISABLE_SANDBOX=1
      QT_QUICK_BACKEND=software
      QT_QPA_UPDATE_IDLE_TIME=0
      ${T_ENVIRONMENT}
      ${CMAKE_COMMAND} -DHOME_DIR=${home} -DTEST_EXE=$<TARGET_FILE:${exe}> "-DWRAPPER=${wrapper}"
        "-DARGUMENTS=${arguments}"
        -P ${PROJECT_SOURCE_DIR}/cmake/RunInFreshHome.cmake)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  ostrel_add_to_label_targets(${exe} ${T_LABELS})
endfunction()

# ostrel_add_test_program(PROGRAM <name> LABELS <labels...> SOURCES <tst_*.cpp...>
#                         [LIBRARIES <targets...>] [MORE_SOURCES <files...>])
#
# Builds several test files into one program, whose first argument names the
# test to run (each file registers its test with support/TestMain.h), and
# registers each file with ctest under its own name, as ostrel_add_test
# would. The program links once, and its files are compiled in batches that
# read the headers they share once, where a program per file read them and
# linked the app's logic once per test. MORE_SOURCES are built in too, and
# the caller registers their tests (ostrel_add_test with TARGET and ARGUMENTS).
function(ostrel_add_test_program)
  cmake_parse_arguments(P "" "PROGRAM" "LABELS;SOURCES;LIBRARIES;MORE_SOURCES" ${ARGN})
  ostrel_add_test_executable(${P_PROGRAM} ${P_SOURCES} ${P_MORE_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp
    LIBRARIES ${P_LIBRARIES})
  ostrel_compile_in_batches(${P_PROGRAM} 8)
  foreach(file ${P_SOURCES})
    get_filename_component(stem ${file} NAME_WE)
    ostrel_add_test(NAME ${stem} LABELS ${P_LABELS} TARGET ${P_PROGRAM} ARGUMENTS ${stem})
  endforeach()
endfunction()

# ostrel_add_quick_test_program(PROGRAM <name> QML_DIR <folder> LABELS <labels...>
#                               SOURCES <files...> [LIBRARIES <targets...>])
#
# Builds one Qt Quick Test program over the tst_*.qml files of QML_DIR and
# registers each file with ctest as a test of its own, <PROGRAM>_<topic> for
# tst_<topic>.qml, as ostrel_add_test would: the files run side by side, each
# in a home of its own, and a slow one fails only itself. A file added to the
# folder is registered at the next build. Run by hand without -input, the
# program runs every file of the folder.
function(ostrel_add_quick_test_program)
  cmake_parse_arguments(P "" "PROGRAM;QML_DIR" "LABELS;SOURCES;LIBRARIES" ${ARGN})
  ostrel_add_test_executable(${P_PROGRAM} ${P_SOURCES} LIBRARIES ${P_LIBRARIES})
  target_compile_definitions(${P_PROGRAM} PRIVATE QUICK_TEST_SOURCE_DIR="${P_QML_DIR}")
  ostrel_add_to_label_targets(${P_PROGRAM} ${P_LABELS})
  file(GLOB files CONFIGURE_DEPENDS ${P_QML_DIR}/tst_*.qml)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    string(REGEX REPLACE "^tst_" "" topic ${stem})
    ostrel_add_test(NAME ${P_PROGRAM}_${topic} LABELS ${P_LABELS} TARGET ${P_PROGRAM} ARGUMENTS -input ${file})
  endforeach()
endfunction()

# ostrel_add_test_executable(<name> <sources...> [LIBRARIES <targets...>]):
# a test program with Qt Test and the shared test helpers, the project's
# warnings, and with OSTREL_PCH its folder's precompiled header.
function(ostrel_add_test_executable name)
  cmake_parse_arguments(E "" "" "LIBRARIES" ${ARGN})
  add_executable(${name} ${E_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE Qt6::Test ostrel_test_support ${E_LIBRARIES})
  ostrel_set_warnings(${name})
  if(OSTREL_PCH)
    ostrel_test_pch_donor(donor)
    target_precompile_headers(${name} REUSE_FROM ${donor})
  endif()
endfunction()

# ostrel_test_pch_donor(<out var>): the test programs of one folder read the
# Qt and Qt Test headers from one precompiled header, made by a library of no
# code of its own. One per folder, because Qt Test defines the folder's paths
# as macros, and a precompiled header is only used with the macros it was
# made with.
function(ostrel_test_pch_donor out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "ostrel_pch_${folder}" donor)
  if(NOT TARGET ${donor})
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${donor}.cpp CONTENT "")
    add_library(${donor} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${donor}.cpp)
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${donor} PRIVATE Qt6::Test ostrel_test_support)
    ostrel_set_warnings(${donor})
    ostrel_precompile_qt(${donor} TESTS)
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

# ostrel_add_to_label_targets(<target> <labels...>): the target ostrel_tests_<label>
# builds every test program of that label and what it runs, and nothing else
# (the sanitizer pass builds only the labels it runs).
function(ostrel_add_to_label_targets target)
  foreach(label ${ARGN})
    if(NOT TARGET ostrel_tests_${label})
      add_custom_target(ostrel_tests_${label})
    endif()
    add_dependencies(ostrel_tests_${label} ${target})
  endforeach()
endfunction()
