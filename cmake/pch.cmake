# Precompiled headers: most of a file's compile time here went into parsing the same standard
# library and Google Test headers again. Only outside headers go in: a change to our own headers
# then never rebuilds a precompiled header. Loading one costs about half of parsing its headers
# (its size in page faults), so a header goes in only where most files include it: not Dear
# ImGui's, which a quarter of the files include. Configure with
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to build without them.
#
# g++ takes a precompiled header only from a compile with the same code-generation flags (-fPIC
# and -fPIE differ, for one); -Winvalid-pch, which CMake adds, and -Werror make a mismatch fail
# the build instead of quietly parsing everything again.

set(QUENFARL_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdlib> <cstring>
  <expected> <filesystem> <functional> <memory> <mutex> <optional> <span> <string> <string_view>
  <utility> <vector>)

# quenfarl_shared_pch(NAME [PIE] HEADERS h... [LINKS t...] [OPTIONS o...]): an object library
# that only builds the precompiled header, for targets with the same flags to reuse
# (quenfarl_use_pch). LINKS bring the include folders and flags those targets get from their
# libraries; PIE for executables' code.
function(quenfarl_shared_pch name)
  cmake_parse_arguments(arg "PIE" "" "HEADERS;LINKS;OPTIONS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(WRITE ${source} "// only the precompiled header of this target is used\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${arg_LINKS} quenfarl_warnings)
  target_compile_options(${name} PRIVATE ${arg_OPTIONS})
  if(arg_PIE)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE -fPIE)
  endif()
  target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()

# quenfarl_use_pch(TARGET PCH): TARGET's files start from PCH's precompiled header.
#
# g++ 12 loses the standard library's own "#pragma GCC diagnostic ignored" in a precompiled
# header, and with them its silencing of the three warnings below, which it gives falsely inside
# std::string and std::vector code inlined into ours (e.g. on `std::string(a) + "/" + b`). They
# stay on in a build without precompiled headers; the sanitizer build checks the same accesses
# for real.
function(quenfarl_use_pch target pch)
  if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${pch})
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()
