# What the Windows build adds: the DLLs its programs load, how the build and the tests start
# them (under Wine when cross-compiling), and the portable zip.

# The compiler's runtime, which MinGW programs and a MinGW build of Qt load. The compiler
# knows where its libraries are; a native MinGW keeps the DLLs beside itself instead.
set(VELTRANE_RUNTIME_DLLS)
if(MINGW)
    get_filename_component(compiler_dir "${CMAKE_CXX_COMPILER}" DIRECTORY)
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${path}")
            set(path "${compiler_dir}/${dll}")
        endif()
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "${dll} of the compiler ${CMAKE_CXX_COMPILER} is not found")
        endif()
        file(REAL_PATH "${path}" path)
        list(APPEND VELTRANE_RUNTIME_DLLS "${path}")
    endforeach()
endif()

# How the build and the tests start the build's programs: in an environment where they find
# those DLLs and Qt's, and get Qt's settings. Wine keeps QT_* variables of Linux to itself but
# hands a program WINEQT_* ones as QT_*, and puts WINEPATH in front of PATH.
set(dll_dirs "$<TARGET_FILE_DIR:Qt6::Core>")
foreach(dll IN LISTS VELTRANE_RUNTIME_DLLS VELTRANE_SNDFILE_DLL)
    get_filename_component(dir "${dll}" DIRECTORY)
    list(APPEND dll_dirs "${dir}")
endforeach()
list(REMOVE_DUPLICATES dll_dirs)
if(CMAKE_CROSSCOMPILING)
    if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
        message(FATAL_ERROR "Cross-compiling for Windows needs Wine to run the programs the "
                            "build makes: set CMAKE_CROSSCOMPILING_EMULATOR")
    endif()
    # Wine's drive Z: is the Linux root.
    list(TRANSFORM dll_dirs PREPEND "Z:")
    set(path_variable WINEPATH)
    set(qt_variable WINEQT_)
else()
    list(APPEND dll_dirs "$ENV{PATH}")
    set(path_variable PATH)
    set(qt_variable QT_)
endif()
# The search path is one variable whose folders are separated by semicolons: for a command
# line, and escaped in the list of a test's variables.
list(JOIN dll_dirs "$<SEMICOLON>" path)
set(VELTRANE_RUN_ENVIRONMENT "${path_variable}=${path}")
list(JOIN dll_dirs "\\;" path)
set(VELTRANE_TEST_ENVIRONMENT
    "${path_variable}=${path}" ${qt_variable}QPA_PLATFORM=offscreen
    # Wine's sound output, on ALSA, is its null device.
    ALSA_CONFIG_PATH=${CMAKE_CURRENT_LIST_DIR}/alsa-null.conf
    # Qt Test writes to the debugger instead of the output without a console.
    ${qt_variable}FORCE_STDERR_LOGGING=1)

# The portable zip: the tool, its decoder helper and the console tool, the Qt DLLs and plugins
# they load, the compiler's runtime, the sample archive, a README and the licences of what it
# ships, in one folder. Qt looks for its plugins in the program's folder.
install(TARGETS veltrane veltrane-decoder veltrane-cli RUNTIME DESTINATION .)
# The README as every Notepad shows it right: with CRLF line ends and UTF-8's byte order mark.
set(readme "${PROJECT_SOURCE_DIR}/packaging/windows/README.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${readme}")
file(READ "${readme}" readme_text)
string(REPLACE "\r\n" "\n" readme_text "${readme_text}")
string(REPLACE "\n" "\r\n" readme_text "${readme_text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE "${PROJECT_BINARY_DIR}/README.txt" "${byte_order_mark}${readme_text}")
install(FILES "${PROJECT_BINARY_DIR}/bin/sample.arc" "${PROJECT_BINARY_DIR}/README.txt"
        DESTINATION .)
install(DIRECTORY packaging/windows/licenses DESTINATION .)
# Qt Multimedia plays sounds through the system's own sound output (WASAPI) without a plugin of
# its own; it links Qt Network. libsndfile decodes them.
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Multimedia Qt6::Network
        DESTINATION .)
install(FILES "${VELTRANE_SNDFILE_DLL}" DESTINATION .)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin DESTINATION platforms)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsVistaStylePlugin DESTINATION styles)
# The image formats of qtbase and of qtimageformats, as the Linux build reads them; not ICNS,
# which the preview does not read: its reader takes whatever memory a header claims.
set(image_plugins QGifPlugin QICOPlugin QJpegPlugin QTgaPlugin QTiffPlugin QWebpPlugin
    QWbmpPlugin)
foreach(plugin IN LISTS image_plugins)
    if(NOT TARGET Qt6::${plugin})
        message(FATAL_ERROR "The Qt for Windows found (${Qt6_DIR}) has no ${plugin}: the TGA, "
                "TIFF, WebP and WBMP plugins come with qtimageformats, which "
                "scripts/build-qt-mingw builds")
    endif()
endforeach()
list(TRANSFORM image_plugins PREPEND Qt6::)
install(IMPORTED_RUNTIME_ARTIFACTS ${image_plugins} DESTINATION imageformats)
# The decoder helper takes them from its own folder, in the build as in the zip: the tests'
# previews decode with the zip's readers.
set(build_plugins)
foreach(plugin IN LISTS image_plugins)
    list(APPEND build_plugins "$<TARGET_FILE:${plugin}>")
endforeach()
add_custom_target(build_image_plugins ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/bin/imageformats"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${build_plugins} "${PROJECT_BINARY_DIR}/bin/imageformats"
    VERBATIM)
# The compiler's runtime as the zip holds it: without its debug information, which is most of
# libstdc++-6.dll.
set(stripped_dlls)
foreach(dll IN LISTS VELTRANE_RUNTIME_DLLS)
    get_filename_component(name "${dll}" NAME)
    set(stripped "${PROJECT_BINARY_DIR}/runtime/${name}")
    add_custom_command(OUTPUT "${stripped}"
        COMMAND "${CMAKE_STRIP}" --strip-unneeded -o "${stripped}" "${dll}"
        DEPENDS "${dll}" VERBATIM)
    list(APPEND stripped_dlls "${stripped}")
endforeach()
add_custom_target(runtime_dlls ALL DEPENDS ${stripped_dlls})
install(FILES ${stripped_dlls} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME veltrane-${PROJECT_VERSION}-windows-x64)
set(VELTRANE_ZIP ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.zip)
set(CPACK_STRIP_FILES ON)
include(CPack)
