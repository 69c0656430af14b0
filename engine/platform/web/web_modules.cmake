# The engine's modules in the browser build. Each keeps the layering of the desktop list in
# engine/CMakeLists.txt; where a module wraps SDL2, GL through epoxy, curl or fontconfig,
# its backend files are swapped for the html5/WebGL2/fetch ones in this folder. Included
# only when OVERPAINT_WEB is on.
set(E ${CMAKE_SOURCE_DIR}/engine)
set(W ${CMAKE_SOURCE_DIR}/engine/platform/web)
overpaint_module(engine_base    DIR ${E}/base)
overpaint_module(engine_math    DIR ${E}/math)
overpaint_module(engine_core    DIR ${E}/core
  DEPS engine_base engine_math Threads::Threads
  PRIVATE_DEPS SQLite::SQLite3)
overpaint_module(engine_image   DIR ${E}/image
  PRIVATE_DEPS PNG::PNG ZLIB::ZLIB)
overpaint_module(engine_render  DIR ${E}/render
  DEPS engine_core engine_image
  EXCLUDE graphics_context.cpp
  SOURCES ${W}/web_graphics_context.cpp)
overpaint_module(engine_text    DIR ${E}/text
  DEPS engine_render
  PRIVATE_DEPS Freetype::Freetype harfbuzz::harfbuzz
  EXCLUDE font_lookup.cpp
  SOURCES ${W}/web_font_lookup.cpp)
overpaint_module(engine_physics DIR ${E}/physics
  DEPS engine_core
  PRIVATE_DEPS PkgConfig::BULLET)
overpaint_module(engine_input   DIR ${E}/input
  DEPS engine_core
  PRIVATE_DEPS nlohmann_json::nlohmann_json
  EXCLUDE input_system.cpp sdl_platform_hooks.cpp x11_pen_reader.cpp
  SOURCES ${W}/web_input_system.cpp)
overpaint_module(engine_ui      DIR ${E}/ui
  DEPS engine_text engine_render engine_input)
overpaint_module(engine_http    DIR ${E}/http
  DEPS engine_core
  EXCLUDE http_client.cpp
  SOURCES ${W}/web_http_client.cpp)
# OpenAL is emscripten's own, over Web Audio; the browser starts it on the first gesture.
overpaint_module(engine_audio   DIR ${E}/audio
  DEPS engine_core
  PRIVATE_DEPS OpenAL::OpenAL PkgConfig::SNDFILE)
# The dialogue runtime has no sources yet; the regex library joins when it does.
overpaint_module(engine_dialogue DIR ${E}/dialogue
  DEPS engine_core)
add_library(engine INTERFACE)
target_link_libraries(engine INTERFACE engine_core engine_image engine_render engine_text
  engine_input engine_ui engine_physics engine_audio engine_http engine_dialogue)
