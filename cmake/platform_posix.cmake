# What the build takes from a POSIX system: the libraries from Debian's packages, linked statically
# where TUVO_STATIC_DEPS says so.

# The static program's toolchain (cmake/musl.cmake) finds all of them in its sysroot.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(yaml-cpp REQUIRED)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
find_path(TOMLPP_INCLUDE_DIR toml++/toml.h REQUIRED)

# toml++ is compiled into the program from its headers rather than loaded as a shared library.
add_library(tuvo_toml INTERFACE)
target_include_directories(tuvo_toml SYSTEM INTERFACE ${TOMLPP_INCLUDE_DIR})
# Configuration files are only read: toml++'s writers are left out (less code to map at start).
target_compile_definitions(tuvo_toml INTERFACE TOML_HEADER_ONLY=1 TOML_SHARED_LIB=0
                                               TOML_ENABLE_FORMATTERS=0)

# The service alone stores in SQLite and answers through Boost.Beast and Asio (header-only).
if(TUVO_BUILD_SERVER)
  find_package(SQLite3 REQUIRED)
  find_path(BOOST_INCLUDE_DIR boost/beast.hpp REQUIRED)
  add_library(tuvo_beast INTERFACE)
  target_include_directories(tuvo_beast SYSTEM INTERFACE ${BOOST_INCLUDE_DIR})
  target_link_libraries(tuvo_beast INTERFACE Threads::Threads)
endif()

add_library(tuvo_yaml INTERFACE)
add_library(tuvo_utf8proc INTERFACE)
if(TUVO_STATIC_DEPS)
  find_library(YAML_CPP_ARCHIVE NAMES libyaml-cpp.a REQUIRED)
  find_library(UTF8PROC_ARCHIVE NAMES libutf8proc.a REQUIRED)
  target_link_libraries(tuvo_yaml INTERFACE ${YAML_CPP_ARCHIVE})
  target_include_directories(tuvo_yaml INTERFACE $<TARGET_PROPERTY:yaml-cpp,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(tuvo_utf8proc INTERFACE ${UTF8PROC_ARCHIVE})
else()
  target_link_libraries(tuvo_yaml INTERFACE yaml-cpp)
  target_link_libraries(tuvo_utf8proc INTERFACE PkgConfig::UTF8PROC)
endif()

# OpenSSL (request signing and the TLS connection) is linked statically into the tuvo executable
# only, which sets the property TUVO_STATIC_CRYPTO: one copy of it in the process, started on the
# first request and by nothing else, and no shared TLS library to map at start-up. Everything else
# (the service, the tests) links the shared libraries.
add_library(tuvo_crypto INTERFACE)
add_library(tuvo_tls INTERFACE)
if(TUVO_STATIC_DEPS)
  find_library(CRYPTO_ARCHIVE NAMES libcrypto.a REQUIRED)
  find_library(SSL_ARCHIVE NAMES libssl.a REQUIRED)
  set(static_crypto "$<BOOL:$<TARGET_PROPERTY:TUVO_STATIC_CRYPTO>>")
  target_link_libraries(tuvo_crypto INTERFACE "$<${static_crypto}:${CRYPTO_ARCHIVE}>"
                                              "$<$<NOT:${static_crypto}>:OpenSSL::Crypto>")
  # libssl needs libcrypto after it on the link line, whichever library put libcrypto there first.
  target_link_libraries(tuvo_tls INTERFACE "$<${static_crypto}:${SSL_ARCHIVE};${CRYPTO_ARCHIVE}>"
                                           "$<$<NOT:${static_crypto}>:OpenSSL::SSL>" tuvo_crypto)
else()
  target_link_libraries(tuvo_crypto INTERFACE OpenSSL::Crypto)
  target_link_libraries(tuvo_tls INTERFACE OpenSSL::SSL)
endif()
