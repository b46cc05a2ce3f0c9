# What the build takes for Windows (the cross build of cmake/mingw-w64-x86_64.cmake): yaml-cpp,
# utf8proc and GoogleTest cross-built from Debian's sources into a prefix of the build tree (made
# here by scripts/build-windows-deps.sh the first time), nlohmann/json and toml++ as headers, and
# the system's own libraries (CNG for request signing). Built programs run under Wine.

include(${CMAKE_CURRENT_LIST_DIR}/cross_deps.cmake)
tuvo_cross_deps_prefix(windows windows_deps)
list(APPEND CMAKE_FIND_ROOT_PATH ${windows_deps})

# The linker would write the time of the link into the PE header; a fixed 0 makes a rebuild of
# the same sources the same program.
add_link_options(LINKER:--no-insert-timestamp)

find_package(Threads REQUIRED)
find_path(TOMLPP_INCLUDE_DIR toml++/toml.h REQUIRED)
find_path(NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
find_path(YAML_CPP_INCLUDE_DIR yaml-cpp/yaml.h REQUIRED)
find_path(UTF8PROC_INCLUDE_DIR utf8proc.h REQUIRED)
find_library(YAML_CPP_ARCHIVE NAMES libyaml-cpp.a REQUIRED)
find_library(UTF8PROC_ARCHIVE NAMES libutf8proc.a REQUIRED)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${NLOHMANN_JSON_INCLUDE_DIR})

add_library(tuvo_toml INTERFACE)
target_include_directories(tuvo_toml SYSTEM INTERFACE ${TOMLPP_INCLUDE_DIR})
# Configuration files are only read: toml++'s writers are left out (less code to map at start).
target_compile_definitions(tuvo_toml INTERFACE TOML_HEADER_ONLY=1 TOML_SHARED_LIB=0
                                               TOML_ENABLE_FORMATTERS=0)

add_library(tuvo_yaml INTERFACE)
target_include_directories(tuvo_yaml SYSTEM INTERFACE ${YAML_CPP_INCLUDE_DIR})
target_link_libraries(tuvo_yaml INTERFACE ${YAML_CPP_ARCHIVE})

# Without UTF8PROC_STATIC the header declares its functions as imported from a DLL.
add_library(tuvo_utf8proc INTERFACE)
target_include_directories(tuvo_utf8proc SYSTEM INTERFACE ${UTF8PROC_INCLUDE_DIR})
target_compile_definitions(tuvo_utf8proc INTERFACE UTF8PROC_STATIC)
target_link_libraries(tuvo_utf8proc INTERFACE ${UTF8PROC_ARCHIVE})

add_library(tuvo_crypto INTERFACE)
target_link_libraries(tuvo_crypto INTERFACE bcrypt)
# TLS is the system's own: sockets, Schannel, and the certificate functions that check the server.
add_library(tuvo_tls INTERFACE)
target_link_libraries(tuvo_tls INTERFACE ws2_32 secur32 crypt32)


# Tests (and their discovery) run under Wine in a prefix of this build's own, never the user's.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${PROJECT_BINARY_DIR}/wine)
