# Every outside library as an imported target, so a layer only names what it links.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(TBB REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(OpenGL REQUIRED)

pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(RNP REQUIRED IMPORTED_TARGET librnp)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)

# Dear ImGui with its SDL2, OpenGL 3 and FreeType back ends, as the Debian archive ships it.
add_library(dep_imgui INTERFACE)
target_link_libraries(dep_imgui INTERFACE PkgConfig::IMGUI stb PkgConfig::FREETYPE PkgConfig::SDL2 OpenGL::GL ${CMAKE_DL_LIBS})

# The signature and digest libraries' headers only: the updater opens the libraries on its first
# check (update/signing_library.h), so that the window never holds them.
add_library(dep_signing_headers INTERFACE)
target_include_directories(dep_signing_headers SYSTEM INTERFACE ${RNP_INCLUDE_DIRS} ${OPENSSL_INCLUDE_DIRS})

# The vector renderer's headers only: the program loads the libraries when it first draws
# (ui/svg_image.cpp), so that the window never holds them.
add_library(dep_svg_headers INTERFACE)
target_include_directories(dep_svg_headers SYSTEM INTERFACE ${RSVG_INCLUDE_DIRS} ${CAIRO_INCLUDE_DIRS})
target_link_libraries(dep_svg_headers INTERFACE ${CMAKE_DL_LIBS})

# BLAKE3 from its reference C sources (the archive ships them, not a library).
file(GLOB BLAKE3_DIR /usr/share/cargo/registry/blake3-*/c)
list(GET BLAKE3_DIR 0 BLAKE3_DIR)
add_library(dep_blake3 STATIC
  ${BLAKE3_DIR}/blake3.c ${BLAKE3_DIR}/blake3_dispatch.c ${BLAKE3_DIR}/blake3_portable.c
  ${BLAKE3_DIR}/blake3_sse2_x86-64_unix.S ${BLAKE3_DIR}/blake3_sse41_x86-64_unix.S
  ${BLAKE3_DIR}/blake3_avx2_x86-64_unix.S ${BLAKE3_DIR}/blake3_avx512_x86-64_unix.S)
target_include_directories(dep_blake3 SYSTEM PUBLIC ${BLAKE3_DIR})
set_target_properties(dep_blake3 PROPERTIES POSITION_INDEPENDENT_CODE ON)

# quenfarl_layer(NAME [LINKS...]): the static library quenfarl_NAME from every .cpp of this folder
# (main.cpp and main_window.cpp excluded: they belong to the executable and the window module).
# Headers are included as "NAME/file.h".
function(quenfarl_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main(_window)?\\.cpp$")
  if(NOT sources)
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty_layer.cpp)
    file(WRITE ${sources} "// this layer has no code yet\n")
  endif()
  add_library(quenfarl_${name} STATIC ${sources})
  target_include_directories(quenfarl_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quenfarl_${name} PUBLIC ${ARGN} PRIVATE quenfarl_warnings)
  quenfarl_use_pch(quenfarl_${name} quenfarl_pch)
  quenfarl_unity(quenfarl_${name})
  # The files the program's headless modes link keep one object each: the linker takes whole
  # objects from a library, and a batch that mixed one of them with window code would make the
  # program load the window's libraries before it looks at its arguments.
  foreach(source ${QUENFARL_HEADLESS_SOURCES})
    if(source MATCHES "^${name}/")
      string(REGEX REPLACE "^${name}/" "" file ${source})
      if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        message(FATAL_ERROR "QUENFARL_HEADLESS_SOURCES names ${source}, which does not exist")
      endif()
      set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
# What "--scan" and the carried icon sizes take from the layers, as the linker's map of the
# program lists it. A file missing here is batched with window code, and the test that the
# headless modes load none of the window's libraries fails.
set(QUENFARL_HEADLESS_SOURCES
  app/carried_icons.cpp app/icon_request.cpp app/scan_mode.cpp app/startup.cpp
  core/category.cpp core/dir_reading.cpp core/folder_walker.cpp core/name_store.cpp
  core/path_compare.cpp core/root_scan.cpp core/scan_context.cpp core/tree.cpp core/walk_records.cpp
  platform/clock.cpp platform/dir_reader.cpp platform/embedded_module.cpp platform/error.cpp
  platform/mounts.cpp platform/open_file_limit.cpp platform/process_path.cpp platform/read_file.cpp
  platform/resident_pages.cpp platform/spawn_gate.cpp platform/thread.cpp
  settings/format.cpp)
