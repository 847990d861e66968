# A tree of layers (the engine, the game): each folder is a layer declared with the layers it builds
# on, lowest first, and a build step checks every include of the tree against the declarations
# (cmake/check_layers.cmake), so an include of a layer that is not declared below fails the build.
#
#   lt_layers_begin(<tree>)                          before the declarations, in <tree>/CMakeLists.txt
#   lt_layer_declare(<tree> <layer> <builds on...>)  one per layer, lowest first
#   lt_layer_library(<tree> <layer> ...)            or a declaration that also makes its library
#   lt_layers_check(<tree> UNIT <layer|subsystem> [INCLUDES <trees below>] [KEY_TABLE <stem>])
#
# The check is the custom target lt_<tree>_layers; a library of the tree depends on it.

function(lt_layers_begin tree)
  set(graph "${CMAKE_CURRENT_BINARY_DIR}/${tree}_graph.txt")
  file(WRITE "${graph}.new" "")
  set_property(GLOBAL PROPERTY LT_${tree}_GRAPH "${graph}")
  set_property(GLOBAL PROPERTY LT_${tree}_LAYERS "")
  set_property(GLOBAL PROPERTY LT_${tree}_LIBRARIES "")
endfunction()

# Fails the configure step when a layer builds on one not declared before it.
function(lt_layer_declare tree layer)
  get_property(graph GLOBAL PROPERTY LT_${tree}_GRAPH)
  get_property(layers GLOBAL PROPERTY LT_${tree}_LAYERS)
  foreach(dep IN LISTS ARGN)
    if(NOT dep IN_LIST layers)
      message(FATAL_ERROR "${tree}/${layer} builds on ${dep}, which is not declared before it")
    endif()
  endforeach()
  list(JOIN ARGN " " line)
  file(APPEND "${graph}.new" "${layer}: ${line}\n")
  set_property(GLOBAL APPEND PROPERTY LT_${tree}_LAYERS "${layer}")
endfunction()

# lt_layer_library(<tree> <layer> [BUILDS_ON <layers>] [SOURCES <files>] [LINKS <libraries>] [NO_LIBRARY])
# Declares the layer and makes it the static library lt_<tree>_<layer>: its folder's .cpp files (or
# SOURCES), linking the libraries of the layers it builds on and LINKS. NO_LIBRARY only declares a
# layer whose libraries are made elsewhere. The libraries made, lowest first, are in the global
# property LT_<tree>_LIBRARIES.
function(lt_layer_library tree layer)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "NO_LIBRARY" "" "BUILDS_ON;SOURCES;LINKS")
  lt_layer_declare(${tree} ${layer} ${ARG_BUILDS_ON})
  if(ARG_NO_LIBRARY)
    return()
  endif()
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS "${layer}/*.cpp")
  endif()
  set(deps "")
  foreach(dep IN LISTS ARG_BUILDS_ON)
    if(TARGET lt_${tree}_${dep})
      list(APPEND deps lt_${tree}_${dep})
    endif()
  endforeach()
  set(target lt_${tree}_${layer})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} ${deps} PRIVATE lt_warnings)
  add_dependencies(${target} lt_${tree}_layers)
  set_property(GLOBAL APPEND PROPERTY LT_${tree}_LIBRARIES ${target})
endfunction()

function(lt_layers_check tree)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "UNIT;KEY_TABLE" "INCLUDES")
  get_property(graph GLOBAL PROPERTY LT_${tree}_GRAPH)
  # Written only when it changed, so a reconfigure alone does not rerun the check.
  file(COPY_FILE "${graph}.new" "${graph}" ONLY_IF_DIFFERENT)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${tree}_layers.stamp")
  set(args -DTREE=${CMAKE_CURRENT_SOURCE_DIR} -DNAME=${tree} -DUNIT=${ARG_UNIT} -DGRAPH_FILE=${graph})
  if(ARG_INCLUDES)
    list(JOIN ARG_INCLUDES "," includes)
    list(APPEND args "-DINCLUDES=${includes}")
  endif()
  if(ARG_KEY_TABLE)
    list(APPEND args -DKEY_TABLE=${ARG_KEY_TABLE})
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" ${args} -DSTAMP=${stamp} -P "${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake"
    DEPENDS ${files} "${graph}" "${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake"
    COMMENT "Checking the ${tree}'s includes against its ${ARG_UNIT} graph"
    VERBATIM)
  add_custom_target(lt_${tree}_layers DEPENDS "${stamp}")
endfunction()
