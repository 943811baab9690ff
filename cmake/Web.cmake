# The browser build (preset `web`): emscripten's toolchain, the dependency
# prefix that scripts/setup-web builds from Debian's source packages, and the
# host's header-only libraries. It defines the same targets the native build
# gets from find_package / pkg-config, so the rest of the tree is unchanged.
set(CG_WEB_PREFIX "$ENV{COLORGAME_WEB_PREFIX}" CACHE PATH "Dependency prefix built by scripts/setup-web")
if(NOT CG_WEB_PREFIX OR NOT EXISTS "${CG_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "No WebAssembly dependency prefix at '${CG_WEB_PREFIX}': run scripts/setup-web "
                      "(scripts/web sets COLORGAME_WEB_PREFIX from build/web-prefix)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${CG_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${CG_WEB_PREFIX}")

# Routine awaiters hand the next coroutine over as a tail call; exceptions are
# wasm's own (the JS-based ones quiet signalling NaNs passed through them).
add_compile_options(-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
# SDL's emscripten audio calls two of emscripten's JS library functions
# without declaring them (its own port would). The list goes in a file: make
# would double the '$' of their names on the command line.
set(js_funcs "${CMAKE_BINARY_DIR}/sdl-js-functions.json")
file(WRITE "${js_funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
add_link_options(-fwasm-exceptions -mtail-call -sALLOW_MEMORY_GROWTH=1
                 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
                 "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${js_funcs}")

# Header-only libraries: the host's own headers, each folder on its own so
# the host's C library stays out of the include path.
set(host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${host_include}")
foreach(dir nlohmann stb CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup-web")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${host_include}/${dir}" SYMBOLIC)
endforeach()
# tinygltf is a single header (its implementation is compiled by the glTF loader).
if(NOT EXISTS "/usr/include/tiny_gltf.h")
  message(FATAL_ERROR "/usr/include/tiny_gltf.h is missing: run scripts/setup-web")
endif()
file(CREATE_LINK "/usr/include/tiny_gltf.h" "${host_include}/tiny_gltf.h" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${host_include}")
# Debian ships stb compiled only for the host: its implementations are built
# here, once, the way the host library has them.
set(stb_impl "${CMAKE_BINARY_DIR}/stb_impl.c")
file(WRITE "${stb_impl}.in"
  "#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n"
  "#define STB_RECT_PACK_IMPLEMENTATION\n#include <stb/stb_rect_pack.h>\n"
  "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb/stb_truetype.h>\n")
configure_file("${stb_impl}.in" "${stb_impl}" COPYONLY)
add_library(cg_stb STATIC "${stb_impl}")
target_include_directories(cg_stb SYSTEM PUBLIC "${host_include}")
target_compile_options(cg_stb PRIVATE -w)  # not our code
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::STB INTERFACE cg_stb)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${host_include}")
# The image and font decoders from the prefix (their pkg-config files name
# host paths).
add_library(PkgConfig::SPNG INTERFACE IMPORTED)
target_include_directories(PkgConfig::SPNG SYSTEM INTERFACE "${CG_WEB_PREFIX}/include")
target_link_libraries(PkgConfig::SPNG INTERFACE "${CG_WEB_PREFIX}/lib/libspng_static.a" "${CG_WEB_PREFIX}/lib/libz.a")
add_library(PkgConfig::JPEG INTERFACE IMPORTED)
target_include_directories(PkgConfig::JPEG SYSTEM INTERFACE "${CG_WEB_PREFIX}/include")
target_link_libraries(PkgConfig::JPEG INTERFACE "${CG_WEB_PREFIX}/lib/libjpeg.a")
add_library(PkgConfig::FREETYPE INTERFACE IMPORTED)
target_include_directories(PkgConfig::FREETYPE SYSTEM INTERFACE "${CG_WEB_PREFIX}/include/freetype2")
target_link_libraries(PkgConfig::FREETYPE INTERFACE "${CG_WEB_PREFIX}/lib/libfreetype.a" "${CG_WEB_PREFIX}/lib/libz.a")
# Dear ImGui from the prefix, its renderer built for OpenGL ES 3 (WebGL 2).
add_library(PkgConfig::IMGUI INTERFACE IMPORTED)
target_include_directories(PkgConfig::IMGUI SYSTEM INTERFACE "${CG_WEB_PREFIX}/include/imgui")
target_compile_definitions(PkgConfig::IMGUI INTERFACE IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(PkgConfig::IMGUI INTERFACE "${CG_WEB_PREFIX}/lib/libimgui.a")
# GL and EGL are emscripten's own libraries (WebGL 2 underneath).
# 3D physics from the prefix (its pkg-config file names host paths too).
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${CG_WEB_PREFIX}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${CG_WEB_PREFIX}/lib/libBulletDynamics.a"
                      "${CG_WEB_PREFIX}/lib/libBulletCollision.a" "${CG_WEB_PREFIX}/lib/libLinearMath.a")
add_library(PkgConfig::GL INTERFACE IMPORTED)
add_library(PkgConfig::EGL INTERFACE IMPORTED)

# The prefix's own package files: emscripten's sysroot has an SDL2 stub that
# would fetch its SDL port from the network instead.
set(SDL2_DIR "${CG_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "" FORCE)
set(box2d_DIR "${CG_WEB_PREFIX}/lib/cmake/box2d" CACHE PATH "" FORCE)
set(GTest_DIR "${CG_WEB_PREFIX}/lib/cmake/GTest" CACHE PATH "" FORCE)
set(benchmark_DIR "${CG_WEB_PREFIX}/lib/cmake/benchmark" CACHE PATH "" FORCE)
find_package(box2d REQUIRED CONFIG)
find_package(SDL2 REQUIRED CONFIG)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()

# Test and benchmark programs run under Node with the real file system.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/node-wasm")
set(CG_WEB_NODE_LINK -sNODERAWFS=1 -sEXIT_RUNTIME=1)
