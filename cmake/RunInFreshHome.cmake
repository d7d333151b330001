# Runs TEST_EXE with HOME_DIR emptied first; the test's exit status is ours.
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}/.config" "${HOME_DIR}/.local/share" "${HOME_DIR}/.cache" "${HOME_DIR}/.local/state")
execute_process(COMMAND "${TEST_EXE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXE} failed: ${rc}")
endif()
