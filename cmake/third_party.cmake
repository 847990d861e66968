# Header-only libraries from the system, copied into the build tree so that the web build (whose
# libc headers must not be shadowed by /usr/include) and the desktop build see the same files.
set(LT_THIRD_PARTY_INCLUDE "${CMAKE_BINARY_DIR}/third_party/include")
foreach(dir glm nlohmann)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
  endif()
  file(COPY "/usr/include/${dir}" DESTINATION "${LT_THIRD_PARTY_INCLUDE}")
endforeach()

# stb (font baking, PNG files): only the headers the renderer uses.
foreach(header stb_truetype.h stb_rect_pack.h stb_image.h stb_image_write.h)
  if(NOT EXISTS "/usr/include/stb/${header}")
    message(FATAL_ERROR "/usr/include/stb/${header} is missing: run scripts/install-deps")
  endif()
  file(COPY "/usr/include/stb/${header}" DESTINATION "${LT_THIRD_PARTY_INCLUDE}/stb")
endforeach()

add_library(lt_third_party INTERFACE)
target_include_directories(lt_third_party SYSTEM INTERFACE "${LT_THIRD_PARTY_INCLUDE}")
target_compile_definitions(lt_third_party INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

if(NOT EMSCRIPTEN)
  find_package(SQLite3 REQUIRED)
endif()
