# Batched ("unity") compiling: a target's files are compiled a few at a time as one file each
# batch. Most of a file's compile time here goes into loading the precompiled header and parsing
# our own headers (the application record's reach most of them), not into its own code; a batch
# pays that once. Files of one batch share one scope, so a helper in an anonymous namespace needs
# a name no other file of its folder uses (or the file a namespace of its own). Configure with
# -DQUENFARL_UNITY_BATCH=1 to compile every file alone, e.g. to check that each includes what it
# uses.
# Sixteen: a clean build here took 121 s in batches of six and 88 s in batches of sixteen (28 gave
# 79 s), while a change to one file recompiles its whole batch, which larger batches make slower.
set(QUENFARL_UNITY_BATCH 16 CACHE STRING "Files of a library or test program compiled together (1: each alone)")

# quenfarl_unity(TARGET): TARGET's files in batches. Files that include X11's headers (also through
# GLX, SDL's window-system header or the tests' drag source) stay alone: its macros (None, Status,
# KeyPress...) would rename other files' code. Test seams are kept alone where they are defined.
function(quenfarl_unity target)
  if(QUENFARL_UNITY_BATCH LESS_EQUAL 1)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUENFARL_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$" AND EXISTS ${source})
      file(STRINGS ${source} x11 REGEX "#include [<\"](X11/|GL/glx\\.h|(SDL2/)?SDL_syswm\\.h|support/xdnd_drag_source\\.h)" LIMIT_COUNT 1)
      if(x11)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()
