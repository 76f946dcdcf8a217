# The glue that makes QUORVEL a program of the virtual PC.
add_library(quorvel_program STATIC ${CMAKE_CURRENT_LIST_DIR}/quorvel_program.cpp)
target_link_libraries(quorvel_program PUBLIC quorvel_system quorvel_pc)
