# Run by `cpack` once it has installed the package's files into its staging folder: every file and
# folder there takes the time SOURCE_DATE_EPOCH (the release's, from the changelog), so that the
# package does not carry the times of the build, nor those of the clone, whichever is earlier.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set: make the packages with scripts/package.sh")
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${CPACK_TEMPORARY_DIRECTORY} ${entries}
                COMMAND_ERROR_IS_FATAL ANY)
