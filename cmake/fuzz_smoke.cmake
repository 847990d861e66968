# The fuzz targets as tests, in the ordinary build: each target's source with a driver of ours
# (fuzz/replay_main.cpp) instead of libFuzzer, run over its corpus and then a fixed number of inputs
# mutated from it with seed 1 (label "fuzz"). Under the asan preset they run with the sanitizers.
# The coverage-guided runs are scripts/fuzz's (clang++ and libFuzzer, the fuzz preset).
set(LT_FUZZ_REPLAY_MUTATIONS_scene 300)
set(LT_FUZZ_REPLAY_MUTATIONS_sqlite_store 1000)
set(LT_FUZZ_REPLAY_MUTATIONS_web_store 20000)
set(LT_FUZZ_REPLAY_MUTATIONS_input 20000)
set(LT_FUZZ_REPLAY_LIBS_scene lt_game)
set(LT_FUZZ_REPLAY_LIBS_sqlite_store lt_store)
set(LT_FUZZ_REPLAY_LIBS_web_store lt_engine)
set(LT_FUZZ_REPLAY_LIBS_input lt_engine)
set(LT_FUZZ_REPLAY_EXTRA_web_store "${PROJECT_SOURCE_DIR}/engine/platform/web/web_store.cpp")
foreach(name scene sqlite_store web_store input)
  add_executable(fuzz_replay_${name} "${PROJECT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp" "${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp"
                 ${LT_FUZZ_REPLAY_EXTRA_${name}})
  target_include_directories(fuzz_replay_${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(fuzz_replay_${name} PRIVATE ${LT_FUZZ_REPLAY_LIBS_${name}} lt_warnings)
  target_compile_definitions(fuzz_replay_${name} PRIVATE LT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(args --mutations ${LT_FUZZ_REPLAY_MUTATIONS_${name}} --seed 1)
  if(EXISTS "${PROJECT_SOURCE_DIR}/fuzz/${name}.dict")
    list(APPEND args --dict "${PROJECT_SOURCE_DIR}/fuzz/${name}.dict")
  endif()
  list(APPEND args "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
  if(name STREQUAL "scene")
    list(APPEND args "${PROJECT_SOURCE_DIR}/scenes")  # the shipped scenes, always as they are now
  endif()
  add_test(NAME Fuzz.${name} COMMAND fuzz_replay_${name} ${args})
  set_tests_properties(Fuzz.${name} PROPERTIES LABELS fuzz WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
endforeach()
