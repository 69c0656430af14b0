# The include root of a module. An engine, protocol or server module gets a root of its
# own in the build tree that holds only its folder (a link into the sources), so its
# files see the headers of the modules it links and no others: an include that crosses a
# layer fails to compile. The game's libraries and the programs still see the whole tree.
function(overpaint_include_root name dir out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  if(NOT rel MATCHES "^(engine|protocol|server)(/|$)")
    set(${out} ${CMAKE_SOURCE_DIR} PARENT_SCOPE)
  elseif(NOT IS_DIRECTORY ${dir})
    set(${out} "" PARENT_SCOPE)
  else()
    set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
    get_filename_component(parent ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${rel})
      file(CREATE_LINK ${dir} ${root}/${rel} SYMBOLIC)
    endif()
    set(${out} ${root} PARENT_SCOPE)
  endif()
endfunction()

# overpaint_module(NAME DIR <dir> [DEPS ...] [PRIVATE_DEPS ...]): a static library
# made of every .cpp under <dir>. Each folder of the layering is one library, so an
# include that goes the wrong way fails to compile or to link. DEPS are what the
# module's headers need (its users get them too); PRIVATE_DEPS are the libraries the
# module wraps, which only its own sources see: a user that includes their headers does
# not compile. (Static libraries still pass them on to the final link.)
# tools/check_layers.py checks the includes the compiler cannot catch.
# A platform build swaps a module's backend files: EXCLUDE names files of <dir> (by file
# name) left out, SOURCES adds files from elsewhere (engine/platform/<platform>/).
function(overpaint_module name)
  cmake_parse_arguments(M "" "DIR" "DEPS;PRIVATE_DEPS;EXCLUDE;SOURCES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${M_DIR}/*.cpp)
  foreach(x ${M_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/${x}$")
  endforeach()
  list(APPEND srcs ${M_SOURCES})
  overpaint_include_root(${name} ${M_DIR} root)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    if(M_PRIVATE_DEPS)
      message(FATAL_ERROR "${name}: a module without sources cannot keep PRIVATE_DEPS to itself")
    endif()
    add_library(${name} INTERFACE)
    if(root)
      target_include_directories(${name} INTERFACE ${root})
    endif()
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# overpaint_test(NAME DIR <dir> DEPS ...): one GoogleTest program made of every
# .cpp under <dir>, its cases registered with CTest one by one.
function(overpaint_test name)
  cmake_parse_arguments(T "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # Tests see the whole tree (their shared support files included).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    OVERPAINT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    OVERPAINT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  # The headless environment goes through an env(1) launcher: gtest_discover_tests splits
  # a PROPERTIES ENVIRONMENT list, so only its first variable would reach the tests.
  # XDG_DATA_HOME keeps tests away from the developer's own preferences and data.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
