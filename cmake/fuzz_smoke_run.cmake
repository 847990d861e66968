# Runs one fuzz target for RUNS inputs from seed 1 over CORPUS (a list of folders), with the tokens
# of DICT when set, in a fresh WORK folder that receives the inputs it finds new and any finding.
# Fails when the fuzzer reports one.
set(dict_option "")
if(DICT)
  set(dict_option "-dict=${DICT}")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/findings")
execute_process(
  COMMAND "${FUZZER}" -runs=${RUNS} -seed=1 -timeout=120 -rss_limit_mb=2048 -print_final_stats=1 ${dict_option}
          "-artifact_prefix=${WORK}/findings/" "${WORK}/corpus" ${CORPUS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} exited with ${status}: the finding is in ${WORK}/findings/")
endif()
