# The libraries a cross build takes from Debian's sources: scripts/build-<name>-deps.sh
# cross-compiles them into a prefix of the build tree the first time (TUVO_<NAME>_DEPS, by default
# build/<name>-deps). Sets `out` to that prefix.
function(tuvo_cross_deps_prefix name out)
  string(TOUPPER ${name} upper)
  set(TUVO_${upper}_DEPS ${PROJECT_SOURCE_DIR}/build/${name}-deps CACHE PATH
      "Where scripts/build-${name}-deps.sh puts the cross-built libraries")
  if(NOT EXISTS ${TUVO_${upper}_DEPS}/prefix/.complete)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-${name}-deps.sh
                            ${TUVO_${upper}_DEPS}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(${out} ${TUVO_${upper}_DEPS}/prefix PARENT_SCOPE)
endfunction()
