# Helpers shared by every module, test and tool directory.

set(RADUDE_WARNINGS -Wall -Wextra)
set(RADUDE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
if(RADUDE_SANITIZE)
  add_compile_options(${RADUDE_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# Common settings of every radude target.
add_library(radude_options INTERFACE)
target_compile_options(radude_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:${RADUDE_WARNINGS} -fcoroutines>)
target_link_libraries(radude_options INTERFACE Threads::Threads)

# radude_module(<name> [DEPS <targets>...] [SOURCES <extra generated sources>...])
# Makes the static library radude_<name> (alias radude::<name>) from every
# .cpp and .c file of the calling directory (recursively, leaving out
# include/), with include/ as its public include directory.
function(radude_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/include/")
  set(target radude_${name})
  add_library(${target} STATIC ${srcs} ${ARG_SOURCES})
  add_library(radude::${name} ALIAS ${target})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC radude_options ${ARG_DEPS})
endfunction()

# radude_gtest(<name> SOURCES <files>... DEPS <targets>...)
# A GoogleTest executable registered with ctest, one test per case.
include(GoogleTest)
function(radude_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Helpers shared by the tests of several modules.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE radude_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    RADUDE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    RADUDE_SHARED_DIR="${RADUDE_SHARED_DIR}"
    RADUDE_DEPS_DIR="${RADUDE_DEPS_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# radude_benchmark(<name> SOURCES <files>... DEPS <targets>...)
function(radude_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE radude_options ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    RADUDE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    RADUDE_SHARED_DIR="${RADUDE_SHARED_DIR}"
    RADUDE_DEPS_DIR="${RADUDE_DEPS_DIR}")
  set_property(GLOBAL APPEND PROPERTY RADUDE_BENCHMARKS ${name})
endfunction()
