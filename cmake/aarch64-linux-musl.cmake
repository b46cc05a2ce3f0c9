# The static Linux program for arm64 (cmake/musl.cmake). Built programs (tests, test discovery,
# the build-time documentation tool) run under qemu-user; being static, they need no arm64 root.
set(tuvo_musl_arch aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
