# quenfarl_embed(TARGET NAME FILE): makes the bytes of FILE available as
#   extern const unsigned char NAME[]; extern const std::size_t NAME_size;
# through a generated source added to TARGET. Nothing is read at run time.
function(quenfarl_embed target name file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${name}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNAME=${name} -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # A table of bytes: nothing for a precompiled header to save.
  set_source_files_properties(${out} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
