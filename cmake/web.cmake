# The web build (emscripten 3.1.6): what every target compiles and links with there.
# Exceptions are thrown at start-up (scene data, flags), so they are on, as WebAssembly exceptions
# at compile and link time alike; emscripten's libc++ 13 has coroutines only in <experimental/coroutine>.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
# -O2 builds smaller and starts faster than CMake's default -O3 here, at the same frame time.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
