# quenfarl_embed(TARGET NAME FILE): makes the bytes of FILE available as
#   extern const unsigned char NAME[]; extern const std::size_t NAME_size;
# through a generated source added to TARGET. Nothing is read at run time.
#
# The generated sources are compiled in an object library of their own, TARGET_embedded, that
# depends on nothing: a build command that belongs to TARGET itself would wait for all the
# libraries TARGET links, and TARGET's files for it, which chained the layers' compiling one
# after another instead of side by side.
function(quenfarl_embed target name file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${name}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNAME=${name} -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    VERBATIM)
  set(embedded ${target}_embedded)
  if(NOT TARGET ${embedded})
    add_library(${embedded} OBJECT)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${embedded}>)
  endif()
  target_sources(${embedded} PRIVATE ${out})
endfunction()
