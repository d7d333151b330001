# ostrel_add_test(NAME <name> LABELS <labels...> SOURCES <files...>
#                 [LIBRARIES <targets...>] [TIMEOUT <seconds>] [ENVIRONMENT <VAR=value...>]
#                 [WRAPPER <command...>] [TARGET <existing test executable>])
#
# Builds one Qt Test executable and registers it with ctest. Every test runs
# with the offscreen platform and a HOME and XDG folders of its own under the
# build tree, emptied before each run, so no test touches a real user's files.
# WRAPPER runs the test through a command (scripts/with-secret-service gives
# it a session bus and a Secret Service); TARGET registers an executable made
# by an earlier call once more, under another name, instead of building one.
function(ostrel_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;TARGET" "LABELS;SOURCES;LIBRARIES;ENVIRONMENT;WRAPPER" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_TARGET)
    set(exe ${T_TARGET})
  else()
    set(exe ${T_NAME})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ostrel_test_support ${T_LIBRARIES})
    ostrel_set_warnings(${T_NAME})
  endif()
  string(REPLACE ";" "|" wrapper "${T_WRAPPER}")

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
      ${T_ENVIRONMENT}
      ${CMAKE_COMMAND} -DHOME_DIR=${home} -DTEST_EXE=$<TARGET_FILE:${exe}> "-DWRAPPER=${wrapper}"
        -P ${PROJECT_SOURCE_DIR}/cmake/RunInFreshHome.cmake)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()
