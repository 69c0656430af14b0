# The libraries of the web build: wasm static libraries that tools/build-web.sh compiled
# into OVERPAINT_WEB_DEPS from Debian's source packages, under the same target names the
# desktop build uses, so module lists stay alike. What the browser supplies itself (OpenAL,
# WebGL2, fetch) comes from emscripten's own libraries. Nothing here may look at the host's
# /usr: a host header or library in a wasm build compiles and then fails in the browser.
set(OVERPAINT_WEB_DEPS ${CMAKE_SOURCE_DIR}/build-web/deps CACHE PATH
  "Folder of the wasm libraries (tools/build-web.sh deps)")
if(NOT EXISTS ${OVERPAINT_WEB_DEPS}/lib/libz.a)
  message(FATAL_ERROR "No wasm libraries in ${OVERPAINT_WEB_DEPS}: run tools/build-web.sh deps")
endif()

function(overpaint_web_lib target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;DEPS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${L_LIBS})
    list(APPEND libs ${OVERPAINT_WEB_DEPS}/lib/lib${l}.a)
  endforeach()
  set(incs ${OVERPAINT_WEB_DEPS}/include)
  foreach(i ${L_INCLUDES})
    list(APPEND incs ${OVERPAINT_WEB_DEPS}/include/${i})
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${incs}"
    INTERFACE_LINK_LIBRARIES "${libs};${L_DEPS}")
endfunction()

overpaint_web_lib(ZLIB::ZLIB LIBS z)
overpaint_web_lib(PNG::PNG LIBS png16 DEPS ZLIB::ZLIB)
overpaint_web_lib(SQLite::SQLite3 LIBS sqlite3)
overpaint_web_lib(PkgConfig::SODIUM LIBS sodium)
overpaint_web_lib(nlohmann_json::nlohmann_json)
overpaint_web_lib(Freetype::Freetype LIBS freetype INCLUDES freetype2 DEPS ZLIB::ZLIB)
overpaint_web_lib(harfbuzz::harfbuzz LIBS harfbuzz INCLUDES harfbuzz DEPS Freetype::Freetype)
overpaint_web_lib(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES bullet)
overpaint_web_lib(PkgConfig::SNDFILE LIBS sndfile)
# Threads only when the page is cross-origin isolated; the build is single-threaded.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_LIBRARIES "-lopenal")

# emscripten's libc++ lacks a few C++20 pieces or keeps them elsewhere; the shim headers
# (engine/platform/web/include) put them where the code looks for them.
add_compile_options(-isystem ${CMAKE_SOURCE_DIR}/engine/platform/web/include)
# clang 14 warns that it will look coroutines up in std::experimental no longer; the shim
# is for exactly this compiler.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# A routine resuming the next one (symmetric transfer) is a tail call; without the feature
# clang 14 refuses it. Every browser the game targets has WebAssembly tail calls.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# The game catches exceptions (JSON, worker jobs): emscripten's exception support on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# clang 14 counts a static constexpr member of an explicit specialisation as unused when
# only a template reads it (the schemas of protocol/json_mapping.cpp).
add_compile_options(-Wno-unused-const-variable)
