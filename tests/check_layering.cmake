# Fails when a source of the system includes a header of the virtual PC, of the
# real PC or of the front end, or when resident/ reaches above itself: it
# includes only its own headers and the seam's.
file(GLOB_RECURSE sources
  ${ROOT}/resident/*.h ${ROOT}/resident/*.cpp ${ROOT}/screen/*.h ${ROOT}/screen/*.cpp
  ${ROOT}/message/*.h ${ROOT}/message/*.cpp ${ROOT}/cmdline/*.h ${ROOT}/cmdline/*.cpp
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
set(bad "")
foreach(f IN LISTS sources)
  file(STRINGS ${f} lines REGEX "#include [<\"](pc|realpc|app)/")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
endforeach()
file(GLOB resident_sources ${ROOT}/resident/*.h ${ROOT}/resident/*.cpp)
foreach(f IN LISTS resident_sources)
  file(STRINGS ${f} lines REGEX "#include \"(screen|message|cmdline)/")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "The system reaches around the seam or above its layer:\n${bad}")
endif()
