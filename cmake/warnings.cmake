# One place for the warning set every target of ours uses.
add_library(lt_warnings INTERFACE)
target_compile_options(lt_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
if(LT_WERROR)
  target_compile_options(lt_warnings INTERFACE -Werror)
endif()
