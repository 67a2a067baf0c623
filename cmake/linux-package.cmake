# The portable Linux folder, packed as veltrane-<version>-linux-x64.tar.gz: the tool and its
# console tool with its bash completion, the Qt
# plugins it loads beside it (the Linux folder's Qt looks for them in the program folder, as
# on Windows), the libraries they and the tool need that a desktop system may lack in lib/, the
# sample archive, the desktop installer, a README and the licences. Each executable or library
# gets its place by its install rule alone: the last install step below finds the libraries
# every ELF file in the folder needs, copies those the system does not provide into lib/ with
# their licences, and points each file's RPATH at lib/.
find_program(VELTRANE_PATCHELF patchelf REQUIRED)
find_program(VELTRANE_DPKG_QUERY dpkg-query REQUIRED)

install(TARGETS veltrane veltrane-decoder veltrane-cli RUNTIME DESTINATION .)
install(FILES "${PROJECT_BINARY_DIR}/bin/sample.arc" packaging/linux/README.txt DESTINATION .)
install(FILES packaging/linux/veltrane-cli.bash-completion
        DESTINATION share/bash-completion/completions RENAME veltrane-cli)
install(PROGRAMS scripts/install-desktop DESTINATION .)
# What the desktop installer puts in place: the icon in the sizes of the hicolor theme.
install(DIRECTORY src/window/icon/hicolor DESTINATION share/icons)
install(FILES src/window/icon/veltrane.svg DESTINATION share/icons/hicolor/scalable/apps)

# The plugins, from Qt's own folder: the platforms of X11 (and its OpenGL integrations), of
# Wayland (and the shell, the decorations and the OpenGL buffers it needs), the offscreen one,
# the themes that follow the desktop's colours and dialogs, the input methods, and the image
# formats of qtbase and of qtimageformats but ICNS, whose reader takes whatever memory a header
# claims, and MNG, as in the Windows zip.
set(plugins_dir "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
set(plugins
    platforms/libqxcb.so platforms/libqwayland-egl.so platforms/libqwayland-generic.so
    platforms/libqoffscreen.so
    xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so
    wayland-shell-integration/libxdg-shell.so wayland-decoration-client/libbradient.so
    wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
    platformthemes/libqgtk3.so platformthemes/libqxdgdesktopportal.so
    platforminputcontexts/libcomposeplatforminputcontextplugin.so
    platforminputcontexts/libibusplatforminputcontextplugin.so
    imageformats/libqgif.so imageformats/libqico.so imageformats/libqjpeg.so
    imageformats/libqtga.so imageformats/libqtiff.so imageformats/libqwbmp.so
    imageformats/libqwebp.so)
foreach(plugin IN LISTS plugins)
    if(NOT EXISTS "${plugins_dir}/${plugin}")
        message(FATAL_ERROR "Qt's plugin ${plugins_dir}/${plugin} is missing: "
                            "scripts/install-deps --linux-package installs the packages of the "
                            "Linux folder's plugins")
    endif()
    get_filename_component(folder "${plugin}" DIRECTORY)
    install(FILES "${plugins_dir}/${plugin}" DESTINATION "${folder}")
endforeach()

# What the folder requires of the system rather than carrying it: the C and C++ runtimes, and
# the libraries of the desktop itself, which every desktop system has and which the system's
# own libraries (its OpenGL drivers, GTK) load in their own versions: X11 and xcb, xkbcommon,
# OpenGL, Wayland, fontconfig, FreeType and HarfBuzz, GLib, D-Bus and GTK 3 for its theme.
# packaging/linux/README.txt names them for the user; matched against the names the files ask
# for.
set(VELTRANE_SYSTEM_LIBRARIES
    "^ld-linux" "^lib(c|m|dl|pthread|rt|resolv|util|mvec)\\.so" "^libstdc\\+\\+\\.so"
    "^libgcc_s\\.so" "^libz\\.so" "^libzstd\\.so" "^liblzma\\.so"
    "^libX11(-xcb)?\\.so" "^libX(au|dmcp|ext|i|render|fixes|randr|cursor|inerama|composite|damage)\\.so"
    "^lib(SM|ICE)\\.so"
    "^libxcb(-(glx|randr|render|shape|shm|sync|xfixes|xkb|xinput|xinerama|present|dri2|dri3))?\\.so"
    "^libxkbcommon(-x11)?\\.so" "^lib(GL|GLX|EGL|OpenGL|GLdispatch)\\.so"
    "^libwayland-(client|cursor|egl)\\.so" "^lib(fontconfig|freetype|harfbuzz|png16)\\.so"
    "^lib(glib|gobject|gio|gmodule)-2\\.0\\.so" "^libdbus-1\\.so"
    "^lib(gtk|gdk)-3\\.so" "^libgdk_pixbuf-2\\.0\\.so" "^libpango(cairo|ft2)?-1\\.0\\.so"
    "^libcairo(-gobject)?\\.so" "^libatk-1\\.0\\.so")
install(CODE "set(VELTRANE_SYSTEM_LIBRARIES [[${VELTRANE_SYSTEM_LIBRARIES}]])
set(VELTRANE_PATCHELF [[${VELTRANE_PATCHELF}]])
set(VELTRANE_DPKG_QUERY [[${VELTRANE_DPKG_QUERY}]])
set(VELTRANE_QT_PLUGINS_DIR [[${plugins_dir}]])")
# Last of all the install rules of the project: add_subdirectory and install interleave.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL
    install SCRIPT "${PROJECT_SOURCE_DIR}/cmake/linux-bundle.cmake")

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_FILE_NAME veltrane-${PROJECT_VERSION}-linux-x64)
set(VELTRANE_TARBALL ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.tar.gz)
set(CPACK_STRIP_FILES ON)
include(CPack)
