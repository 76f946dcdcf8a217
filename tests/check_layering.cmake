# Fails when a source of the system includes a header of the virtual PC or of the front end.
file(GLOB_RECURSE sources
  ${ROOT}/resident/*.h ${ROOT}/resident/*.cpp ${ROOT}/screen/*.h ${ROOT}/screen/*.cpp
  ${ROOT}/message/*.h ${ROOT}/message/*.cpp ${ROOT}/cmdline/*.h ${ROOT}/cmdline/*.cpp
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
set(bad "")
foreach(f IN LISTS sources)
  file(STRINGS ${f} lines REGEX "#include [<\"](pc|app)/")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "The system reaches around the seam:\n${bad}")
endif()
