# Makes tuvo's Windows Installer package from packaging/windows/tuvo.wxs, in script mode:
#
#   cmake -D version=1.0.2 -D staged=DIR -D output=FILE.msi -P packaging/windows/msi.cmake
#
# `staged` holds the files the package installs (tuvo.exe and LICENSE.txt). The build's `msi` target
# runs it with the project's version; a test may give another one to make a package that upgrades.
foreach(variable version staged output)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "msi.cmake: -D ${variable}=... is missing")
  endif()
endforeach()
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)

get_filename_component(output ${output} ABSOLUTE)
set(work ${output}.parts)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# Wixl looks up the files to install in its working directory. The package it makes is complete
# but for the PATH entry.
execute_process(COMMAND ${WIXL} --arch x64 -D Version=${version} -o ${work}/tuvo.msi
                        ${CMAKE_CURRENT_LIST_DIR}/tuvo.wxs
                WORKING_DIRECTORY ${staged} COMMAND_ERROR_IS_FATAL ANY)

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
execute_process(COMMAND ${MSIBUILD} ${work}/tuvo.msi -i ${work}/Environment.idt
                COMMAND_ERROR_IS_FATAL ANY)

file(RENAME ${work}/tuvo.msi ${output})
file(REMOVE_RECURSE ${work})
