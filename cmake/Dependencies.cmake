# Third-party libraries: Debian's packages plus the tree-sitter runtime from the
# dependency cache filled by scripts/install-deps.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG COMPONENTS json url system container)
find_package(Microsoft.GSL REQUIRED)
find_package(TBB REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(tomlplusplus REQUIRED)
find_package(range-v3 REQUIRED)
find_package(absl REQUIRED)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(LIBGIT2 REQUIRED IMPORTED_TARGET libgit2)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)

# Standalone Asio is header-only.
add_library(radude_asio INTERFACE)
target_compile_definitions(radude_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(radude_asio INTERFACE Threads::Threads)

# Boost assertions go to our contract handler.
add_library(radude_boost INTERFACE)
target_compile_definitions(radude_boost INTERFACE BOOST_ENABLE_ASSERT_HANDLER)
target_link_libraries(radude_boost INTERFACE Boost::headers Boost::json Boost::url Boost::system Boost::container)

# Stack traces through Boost.Stacktrace's backtrace back end.
add_library(radude_stacktrace INTERFACE)
target_compile_definitions(radude_stacktrace INTERFACE BOOST_STACKTRACE_USE_BACKTRACE)
target_link_libraries(radude_stacktrace INTERFACE Boost::headers ${CMAKE_DL_LIBS})
# libbacktrace ships with the compiler: ask it where its copy is.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
  OUTPUT_VARIABLE RADUDE_COMPILER_BACKTRACE OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(RADUDE_COMPILER_LIB_DIR "${RADUDE_COMPILER_BACKTRACE}" DIRECTORY)
find_library(BACKTRACE_LIB backtrace PATHS ${RADUDE_COMPILER_LIB_DIR})
if(BACKTRACE_LIB)
  target_link_libraries(radude_stacktrace INTERFACE ${BACKTRACE_LIB})
else()
  message(FATAL_ERROR "libbacktrace not found")
endif()

# The tree-sitter 0.25 runtime (language ABI 15), built from its amalgamated lib.c.
set(TREE_SITTER_DIR ${RADUDE_DEPS_DIR}/tree-sitter-0.25.1/vendor/tree-sitter/lib)
if(NOT EXISTS ${TREE_SITTER_DIR}/src/lib.c)
  message(FATAL_ERROR "tree-sitter runtime not found in ${TREE_SITTER_DIR}; run scripts/install-deps")
endif()
add_library(tree_sitter_runtime STATIC ${TREE_SITTER_DIR}/src/lib.c)
target_include_directories(tree_sitter_runtime SYSTEM PUBLIC ${TREE_SITTER_DIR}/include)
target_include_directories(tree_sitter_runtime PRIVATE ${TREE_SITTER_DIR}/src ${TREE_SITTER_DIR}/src/wasm)
target_compile_definitions(tree_sitter_runtime PRIVATE _POSIX_C_SOURCE=200112L _DEFAULT_SOURCE)
target_compile_options(tree_sitter_runtime PRIVATE -w)
# Generated parsers include "tree_sitter/parser.h": the runtime's own copy defines the record.
add_library(tree_sitter_parser_header INTERFACE)
target_include_directories(tree_sitter_parser_header INTERFACE ${CMAKE_BINARY_DIR}/ts_parser_include)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/ts_parser_include/tree_sitter)
configure_file(${TREE_SITTER_DIR}/src/parser.h ${CMAKE_BINARY_DIR}/ts_parser_include/tree_sitter/parser.h COPYONLY)

set(RADUDE_UNICODE_DIR ${RADUDE_DEPS_DIR}/unicode-15.1.0)

# The interpreter the extension modules are built for and the code generators
# run with: the system's Python 3.11, whose development files and pytest the
# install script provides (RADUDE_PYTHON overrides it).
set(RADUDE_PYTHON /usr/bin/python3 CACHE FILEPATH "Python 3.11 interpreter to build for")
set(Python3_EXECUTABLE ${RADUDE_PYTHON})
if(RADUDE_BUILD_PYTHON)
  find_package(Python3 3.11 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
  find_package(pybind11 REQUIRED CONFIG)
else()
  find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter)
endif()
