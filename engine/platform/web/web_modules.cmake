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
