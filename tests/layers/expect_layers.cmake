# Runs the game's layer check on a fixture tree and tells whether it answered as expected:
#   cmake -DCHECK=<check_game_layers.cmake> -DGAME_DIR=<tree> -DGRAPH_FILE=<graph> [-DFAULTS=a|b|c] -P expect_layers.cmake
# Without FAULTS the check must pass; with them it must fail and name every one.
execute_process(COMMAND "${CMAKE_COMMAND}" -DGAME_DIR=${GAME_DIR} -DGRAPH_FILE=${GRAPH_FILE} -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")
if(NOT DEFINED FAULTS OR FAULTS STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the check failed on a tree that keeps to its graph:\n${said}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with faults:\n${said}")
endif()
string(REPLACE "|" ";" faults "${FAULTS}")
foreach(fault IN LISTS faults)
  string(FIND "${said}" "${fault}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name \"${fault}\":\n${said}")
  endif()
endforeach()
