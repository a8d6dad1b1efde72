# radude_generate_parser(<out_var> GRAMMAR <grammar.js or grammar.json> [DEPENDS <files>...])
#
# Generates parser.c from a grammar at build time, into
# ${CMAKE_CURRENT_BINARY_DIR}/<grammar name dir>-parser/, and sets <out_var> to
# its path. The parser is made again only when the grammar, the files it
# depends on, or the generator change. The caller compiles the file into its
# library and links tree_sitter_parser_header.
function(radude_generate_parser out_var)
  cmake_parse_arguments(ARG "" "GRAMMAR" "DEPENDS" ${ARGN})
  if(NOT ARG_GRAMMAR)
    message(FATAL_ERROR "radude_generate_parser: GRAMMAR is required")
  endif()
  get_filename_component(grammar ${ARG_GRAMMAR} ABSOLUTE)
  get_filename_component(grammar_dir ${grammar} DIRECTORY)
  get_filename_component(grammar_dir_name ${grammar_dir} NAME)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${grammar_dir_name}-parser)
  set(deps ${grammar} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dsl.js)
  if(EXISTS ${grammar_dir}/tree-sitter.json)
    list(APPEND deps ${grammar_dir}/tree-sitter.json)  # the version in the record
  endif()
  foreach(dep IN LISTS ARG_DEPENDS)
    get_filename_component(abs ${dep} ABSOLUTE)
    list(APPEND deps ${abs})
  endforeach()
  add_custom_command(
    OUTPUT ${out_dir}/parser.c
    COMMAND $<TARGET_FILE:grammargen> generate ${grammar} -o ${out_dir} --unicode-dir ${RADUDE_UNICODE_DIR}
    DEPENDS ${deps} grammargen
    COMMENT "Generating parser from ${ARG_GRAMMAR}"
    VERBATIM)
  set(${out_var} ${out_dir}/parser.c PARENT_SCOPE)
endfunction()
