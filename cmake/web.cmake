# The browser build's libraries, under the names the desktop build finds them by, so every
# target links the same way on both paths.
#
# SDL2, Bullet, Recast/Detour and FreeType are built for WebAssembly from Debian's sources by
# scripts/web into TD_WEB_DEPS. glm, nlohmann-json, fmt, CLI11 and stb are header-only: their
# Debian headers are reached through a folder of links, so that nothing else under /usr/include
# (the desktop's C library) can be picked up instead of emscripten's. OpenAL (over Web Audio)
# and WebGL2 come with emscripten.
if(NOT TD_WEB_DEPS OR NOT EXISTS "${TD_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "TD_WEB needs the libraries scripts/web builds: give -DTD_WEB_DEPS=<its prefix> (build-web/deps/prefix)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${TD_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${TD_WEB_DEPS}")

set(td_host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${td_host_include}")
foreach(dir glm nlohmann fmt CLI stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "TD_WEB: /usr/include/${dir} is missing (scripts/web installs the header-only libraries)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${td_host_include}/${dir}" SYMBOLIC)
endforeach()

function(td_web_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE "${td_host_include}" ${ARGN})
endfunction()
td_web_headers(glm::glm)
td_web_headers(nlohmann_json::nlohmann_json)
td_web_headers(CLI11::CLI11)
td_web_headers(fmt::fmt)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
# stb's implementations: the desktop links Debian's libstb; here engine/ui/stb_web.cpp holds them.
add_library(td_stb INTERFACE)
target_include_directories(td_stb SYSTEM INTERFACE "${td_host_include}/stb")

add_library(td_recast INTERFACE)
target_include_directories(td_recast SYSTEM INTERFACE "${TD_WEB_DEPS}/include/recastnavigation")
target_link_libraries(td_recast INTERFACE ${TD_WEB_DEPS}/lib/libDetourCrowd.a ${TD_WEB_DEPS}/lib/libDetour.a
                      ${TD_WEB_DEPS}/lib/libRecast.a)

add_library(td_bullet INTERFACE)
target_include_directories(td_bullet SYSTEM INTERFACE "${TD_WEB_DEPS}/include/bullet")
target_link_libraries(td_bullet INTERFACE ${TD_WEB_DEPS}/lib/libBulletDynamics.a ${TD_WEB_DEPS}/lib/libBulletCollision.a
                      ${TD_WEB_DEPS}/lib/libLinearMath.a)

add_library(Freetype::Freetype INTERFACE IMPORTED GLOBAL)
target_include_directories(Freetype::Freetype SYSTEM INTERFACE "${TD_WEB_DEPS}/include/freetype2")
target_link_libraries(Freetype::Freetype INTERFACE ${TD_WEB_DEPS}/lib/libfreetype.a)

add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${TD_WEB_DEPS}/include/SDL2")
target_link_libraries(SDL2::SDL2 INTERFACE ${TD_WEB_DEPS}/lib/libSDL2.a)

add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
target_link_options(OpenAL::OpenAL INTERFACE -lopenal)
# WebGL2 only: the renderer speaks OpenGL ES 3.0 (no emulation of older GL).
add_library(td_gl INTERFACE)
target_link_options(td_gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lGL)

# Every object of the game and its libraries: WebAssembly's own exceptions and setjmp (no
# JavaScript-based unwinding); the exceptions are caught only where files are read.
add_compile_options(-fwasm-exceptions -sSUPPORT_LONGJMP=wasm)
# EM_ASM names its arguments $0, $1...
list(APPEND TD_WARNINGS -Wno-dollar-in-identifier-extension)
# The older libc++ has coroutines only as <experimental/coroutine> (engine/core/coroutine.h).
list(APPEND TD_WARNINGS -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sSUPPORT_LONGJMP=wasm)
