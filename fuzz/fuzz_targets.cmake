# The fuzz targets, one table for both builds that use them: the libFuzzer build
# (fuzz/CMakeLists.txt, clang) and the replay tests of the normal build
# (tests/fuzz_replay), which run every seed and regression input through the same
# entry point with g++. Each row: the target's name, the libraries it links and any
# single source files it compiles itself (parsers whose own library would drag in
# far more than they use; their headers say they depend on nothing else).
#
# overpaint_fuzz_targets(<function>) calls <function>(name "deps" "sources") per row.
set(OVERPAINT_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

macro(overpaint_fuzz_targets fn)
  set(_src ${CMAKE_SOURCE_DIR})
  cmake_language(CALL ${fn} server_target    "server"              "")
  cmake_language(CALL ${fn} server_form      "server;protocol"     "")
  cmake_language(CALL ${fn} png_upload       "server;engine_image" "")
  cmake_language(CALL ${fn} json_records     "protocol"            "")
  cmake_language(CALL ${fn} token_reply      "protocol"            "")
  cmake_language(CALL ${fn} stroke_log       "protocol"            "")
  cmake_language(CALL ${fn} client_replies   "game"                "")
  cmake_language(CALL ${fn} localisation_csv ""                    "${_src}/game/settings/csv_reader.cpp")
  cmake_language(CALL ${fn} rich_text        "engine_math"         "${_src}/engine/text/rich_text.cpp;${_src}/engine/text/utf8.cpp")
  cmake_language(CALL ${fn} input_recording  "engine_input"        "")
  cmake_language(CALL ${fn} control_binding  "game"                "")
  cmake_language(CALL ${fn} dialogue_script  "engine_dialogue"     "")
endmacro()
