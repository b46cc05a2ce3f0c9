# The static Linux program for x86-64 (cmake/musl.cmake); it runs here as it is.
set(tuvo_musl_arch x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
