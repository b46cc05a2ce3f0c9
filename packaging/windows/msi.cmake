# Makes tuvo's Windows Installer package from packaging/windows/tuvo.wxs, in script mode:
#
#   cmake -D version=1.0.2 -D staged=DIR -D output=FILE.msi -P packaging/windows/msi.cmake
#
# `staged` holds the files the package installs (tuvo.exe and LICENSE.txt). The build's `msi` target
# runs it with the project's version; a test may give another one to make a package that upgrades.
#
# The package is the same bytes for the same version and files: its product code is a name-based
# UUID of the version, its package code one of the version and the files, and every time in it
# (the summary's creation and save times, the files' in the cabinet) is SOURCE_DATE_EPOCH when
# that is set (scripts/package.sh sets it), else the time of the run.
foreach(variable version staged output)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "msi.cmake: -D ${variable}=... is missing")
  endif()
endforeach()
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(FAKETIME faketime REQUIRED)

set(description "tuvo, the console client for the Tuvo IO community development platform")
# tuvo's own namespace for the UUIDs derived from a version.
set(uuid_namespace E0117370-9405-4411-A770-046314AA7053)
string(UUID product_code NAMESPACE ${uuid_namespace} NAME "product ${version}" TYPE SHA1 UPPER)
set(contents "package ${version}")
foreach(file tuvo.exe LICENSE.txt)
  file(SHA256 ${staged}/${file} digest)
  string(APPEND contents " ${file}=${digest}")
endforeach()
string(UUID package_code NAMESPACE ${uuid_namespace} NAME "${contents}" TYPE SHA1 UPPER)

get_filename_component(output ${output} ABSOLUTE)
set(work ${output}.parts)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/files)

# wixl and msibuild write the time of their run into the package, wixl the files' times (as local
# times) into its cabinet: they run at a standing clock (faketime's -f form; the plain form starts
# a clock that runs on, and a run that crossed a second wrote another time), in UTC, on copies of
# the files that have the package's time.
string(TIMESTAMP epoch "%s" UTC)
string(TIMESTAMP package_time "%Y-%m-%d %H:%M:%S" UTC)
set(ENV{TZ} UTC)
set(at_package_time ${FAKETIME} -f ${package_time})
file(COPY ${staged}/tuvo.exe ${staged}/LICENSE.txt DESTINATION ${work}/files)
execute_process(COMMAND touch -d @${epoch} ${work}/files/tuvo.exe ${work}/files/LICENSE.txt
                COMMAND_ERROR_IS_FATAL ANY)

# Wixl looks up the files to install in its working directory. The package it makes is complete
# but for the PATH entry and the package code, which it draws at random.
execute_process(COMMAND ${at_package_time} ${WIXL} --arch x64 -D Version=${version}
                        -D ProductCode=${product_code} -D "Description=${description}"
                        -o ${work}/tuvo.msi ${CMAKE_CURRENT_LIST_DIR}/tuvo.wxs
                WORKING_DIRECTORY ${work}/files COMMAND_ERROR_IS_FATAL ANY)

# The PATH entry, as an Environment table in the installer's text archive format (a header of
# column names, their types, and the table's name with its key). The name "=-*PATH" sets (=) the
# system's (*) variable PATH and takes the value out again when the component goes (-); "[~];"
# before the value appends it to what PATH holds, with a separator, and the removal takes out the
# appended part only. [INSTALLDIR] is the folder, with a trailing backslash.
string(JOIN "\t" columns Environment Name Value Component_)
string(JOIN "\t" types s72 l255 L255 s72)
string(JOIN "\t" key Environment Environment)
string(JOIN "\t" path_entry PATH "=-*PATH" "[~];[INSTALLDIR]" tuvo.exe)
file(WRITE ${work}/Environment.idt "${columns}\r\n${types}\r\n${key}\r\n${path_entry}\r\n")
execute_process(COMMAND ${at_package_time} ${MSIBUILD} ${work}/tuvo.msi -i ${work}/Environment.idt
                COMMAND_ERROR_IS_FATAL ANY)
# The package code is the summary's revision number; msibuild sets it with the title and subject
# (both the package's description), the author and the platform and language.
execute_process(COMMAND ${at_package_time} ${MSIBUILD} ${work}/tuvo.msi
                        -s "${description}" "Tuvo IO" "x64;1033" "{${package_code}}"
                COMMAND_ERROR_IS_FATAL ANY)

file(RENAME ${work}/tuvo.msi ${output})
file(REMOVE_RECURSE ${work})
