# Runs TEST_EXE with HOME_DIR emptied first, through WRAPPER when one is given
# (its words joined with "|"), with ARGUMENTS (joined the same way); the
# test's exit status is ours.
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}/.config" "${HOME_DIR}/.local/share" "${HOME_DIR}/.cache" "${HOME_DIR}/.local/state")
string(REPLACE "|" ";" wrapper "${WRAPPER}")
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${wrapper} "${TEST_EXE}" ${arguments} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXE} failed: ${rc}")
endif()
