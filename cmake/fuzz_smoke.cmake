# The fuzz targets as tests: built with clang++ and the sanitizers in a tree of their own
# (build/<preset>/fuzz, after everything else is built, so the two builds never compete), then each
# run for a fixed number of inputs from a fixed seed over its corpus (label "fuzz"). A finding
# fails the test and is kept in build/<preset>/fuzz-smoke/<target>/findings/.
find_program(LT_FUZZ_CXX NAMES clang++ clang++-14)
find_program(LT_FUZZ_CC NAMES clang clang-14)
if(NOT LT_FUZZ_CXX OR NOT LT_FUZZ_CC)
  message(WARNING "clang++ not found: the fuzz targets are neither built nor run (scripts/install-deps installs clang)")
  return()
endif()

cmake_host_system_information(RESULT LT_CORES QUERY NUMBER_OF_LOGICAL_CORES)
set(LT_FUZZ_JOBS "${LT_CORES}" CACHE STRING "Parallel jobs of the fuzz targets' build")

include(ExternalProject)
set(LT_FUZZ_TREE "${CMAKE_BINARY_DIR}/fuzz")
ExternalProject_Add(lt_fuzz_tree
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${LT_FUZZ_TREE}"
  CMAKE_ARGS
    -DCMAKE_C_COMPILER=${LT_FUZZ_CC}
    -DCMAKE_CXX_COMPILER=${LT_FUZZ_CXX}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DLT_FUZZ=ON
    -DLT_BUILD_TESTS=OFF
    -DLT_BUILD_BENCH=OFF
    -DLT_WERROR=${LT_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${LT_FUZZ_TREE}" --target lt_fuzz_targets --parallel ${LT_FUZZ_JOBS}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)
add_dependencies(lt_fuzz_tree lt_tests)

# Inputs per target: its corpus once, then mutations; a few seconds each on a loaded 2-core machine.
set(LT_FUZZ_SMOKE_RUNS_scene 200)
set(LT_FUZZ_SMOKE_RUNS_sqlite_store 2000)
set(LT_FUZZ_SMOKE_RUNS_web_store 20000)
set(LT_FUZZ_SMOKE_RUNS_input 20000)
foreach(name scene sqlite_store web_store input)
  set(corpus "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
  if(name STREQUAL "scene")
    # The shipped scenes and templates are seeds too, always as they are now.
    list(APPEND corpus "${PROJECT_SOURCE_DIR}/scenes")
  endif()
  set(dict "")
  if(EXISTS "${PROJECT_SOURCE_DIR}/fuzz/${name}.dict")
    set(dict "${PROJECT_SOURCE_DIR}/fuzz/${name}.dict")
  endif()
  add_test(NAME Fuzz.${name}
    COMMAND ${CMAKE_COMMAND}
      "-DFUZZER=${LT_FUZZ_TREE}/fuzz/fuzz_${name}"
      "-DDICT=${dict}"
      "-DWORK=${CMAKE_BINARY_DIR}/fuzz-smoke/${name}"
      "-DRUNS=${LT_FUZZ_SMOKE_RUNS_${name}}"
      "-DCORPUS=${corpus}"
      -P "${PROJECT_SOURCE_DIR}/cmake/fuzz_smoke_run.cmake")
  set_tests_properties(Fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endforeach()
