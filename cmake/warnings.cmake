# One place for the warning set every target of ours uses.
add_library(lt_warnings INTERFACE)
target_compile_options(lt_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
# GCC 12 reports -Wrestrict inside std::string concatenation at -O2 and above (a known false
# positive of that release, fixed in 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(lt_warnings INTERFACE -Wno-restrict)
endif()
if(LT_WERROR)
  target_compile_options(lt_warnings INTERFACE -Werror)
endif()
