# The last install step of the Linux folder, once every other file is in it: each ELF file of
# the folder (executables at its top, plugins in their folders) gets the libraries it needs,
# down to the last, that are not the system's (VELTRANE_SYSTEM_LIBRARIES) copied into lib/,
# each with the copyright file of the Debian package it comes from in licenses/, and the texts
# of the licences those name. Then every ELF file's RPATH leads to lib/ from where it lies. It is
# an RPATH, not a RUNPATH: it comes before LD_LIBRARY_PATH, which may name another Qt (Steam's
# runtime sets one), and it holds for the libraries the ones in lib/ load in turn.
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

function(elf_files out)
    file(GLOB_RECURSE files LIST_DIRECTORIES false "${folder}/*")
    set(elf)
    foreach(file IN LISTS files)
        if(NOT IS_SYMLINK "${file}")
            file(READ "${file}" magic LIMIT 4 HEX)
            if(magic STREQUAL "7f454c46")
                list(APPEND elf "${file}")
            endif()
        endif()
    endforeach()
    set(${out} "${elf}" PARENT_SCOPE)
endfunction()

# The Debian package that installed path, which may be named through /lib rather than /usr/lib.
function(debian_package path out)
    file(REAL_PATH "${path}" real)
    string(REGEX REPLACE "^/usr/lib/" "/lib/" other "${real}")
    if(other STREQUAL real)
        string(REGEX REPLACE "^/lib/" "/usr/lib/" other "${real}")
    endif()
    foreach(candidate IN ITEMS "${real}" "${other}")
        execute_process(COMMAND "${VELTRANE_DPKG_QUERY}" -S "${candidate}"
            OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
        if(status EQUAL 0)
            string(REGEX REPLACE ":.*" "" owner "${owner}")
            set(${out} "${owner}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "No Debian package holds ${real}: its licence is not known")
endfunction()

elf_files(elf)
set(executables)
set(modules)
foreach(file IN LISTS elf)
    get_filename_component(parent "${file}" DIRECTORY)
    if(parent STREQUAL folder)
        list(APPEND executables "${file}")
    else()
        list(APPEND modules "${file}")
    endif()
endforeach()
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${executables}
    MODULES ${modules}
    PRE_EXCLUDE_REGEXES ${VELTRANE_SYSTEM_LIBRARIES}
    RESOLVED_DEPENDENCIES_VAR libraries
    UNRESOLVED_DEPENDENCIES_VAR unresolved)
if(unresolved)
    message(FATAL_ERROR "The libraries ${unresolved} are not found on this system")
endif()

# The plugins' packages come from Qt's folder: their licences are wanted too.
set(shipped_from_system ${libraries})
foreach(module IN LISTS modules)
    file(RELATIVE_PATH inside "${folder}" "${module}")
    list(APPEND shipped_from_system "${VELTRANE_QT_PLUGINS_DIR}/${inside}")
endforeach()

file(MAKE_DIRECTORY "${folder}/lib" "${folder}/licenses")
foreach(library IN LISTS libraries)
    get_filename_component(name "${library}" NAME)
    file(REAL_PATH "${library}" real)
    file(COPY_FILE "${real}" "${folder}/lib/${name}")
endforeach()

set(packages)
foreach(file IN LISTS shipped_from_system)
    debian_package("${file}" package)
    list(APPEND packages "${package}")
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
set(common_licenses)
foreach(package IN LISTS packages)
    # A multi-arch package name carries its architecture; its documents do not.
    string(REGEX REPLACE ":.*" "" package "${package}")
    set(copyright "/usr/share/doc/${package}/copyright")
    if(NOT EXISTS "${copyright}")
        message(FATAL_ERROR "The Debian package ${package} has no ${copyright}")
    endif()
    file(COPY_FILE "${copyright}" "${folder}/licenses/${package}.txt")
    file(READ "${copyright}" text)
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9.+-]+" named "${text}")
    list(APPEND common_licenses ${named})
endforeach()
list(REMOVE_DUPLICATES common_licenses)
foreach(license IN LISTS common_licenses)
    # A sentence may end right after the name.
    string(REGEX REPLACE "\\.$" "" license "${license}")
    if(EXISTS "${license}")
        get_filename_component(name "${license}" NAME)
        file(COPY_FILE "${license}" "${folder}/licenses/${name}.txt")
    endif()
endforeach()

elf_files(elf)
foreach(file IN LISTS elf)
    get_filename_component(parent "${file}" DIRECTORY)
    file(RELATIVE_PATH to_lib "${parent}" "${folder}/lib")
    if(to_lib STREQUAL "")
        set(rpath "$ORIGIN")
    else()
        set(rpath "$ORIGIN/${to_lib}")
    endif()
    execute_process(COMMAND "${VELTRANE_PATCHELF}" --force-rpath --set-rpath "${rpath}" "${file}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "patchelf could not set the RPATH of ${file}")
    endif()
endforeach()
