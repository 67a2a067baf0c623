#!/usr/bin/env bash
# "Open with" on a Linux desktop, for a user whose home is a folder of the check: the tarball
# unpacked into a folder with a space and a letter beyond ASCII in its name, its install-desktop
# run there. The desktop entry must be valid, the tool the default program of .arc files as
# xdg-mime tells it, and an archive opened through the desktop (gio open, as a file manager's
# double-click does) must start the tool with the archive listed: the preview of its first
# entry comes up. install-desktop --uninstall must leave the home as it was: with nothing of the
# tool's in it, and what other programs had there as they had it. Run on an X display of its
# own (xvfb-run).
#   check_desktop.sh <tarball> <work folder, emptied first> <close_window>
set -euo pipefail
tarball=$1 work=$2 close_window=$3
here=$(dirname "$(realpath "$0")")
source "$here/drive.sh"

rm -rf "$work"
mkdir -p "$work/Spiele für Linux"
tar -xzf "$tarball" -C "$work/Spiele für Linux"
folder=$work/Spiele\ für\ Linux/$(basename "$tarball" .tar.gz)

# Every file and folder below the home, with the bytes of each file.
snapshot() {
    (cd "$HOME" && find . -printf '%y %p\n' | sort && find . -type f -print0 | sort -z |
        xargs -0 -r md5sum)
}

# The home with what other programs had put there: an entry, a file type, a default program.
other_programs() {
    mkdir -p "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/mime/packages"
    printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%f\nMimeType=text/x-other;\n' \
        >"$XDG_DATA_HOME/applications/other.desktop"
    cat >"$XDG_DATA_HOME/mime/packages/other.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-other"><comment>Other</comment><glob pattern="*.other"/></mime-type>
</mime-info>
EOF
    update-mime-database "$XDG_DATA_HOME/mime"
    update-desktop-database "$XDG_DATA_HOME/applications"
    printf '[Default Applications]\ntext/x-other=other.desktop;\n' >"$XDG_CONFIG_HOME/mimeapps.list"
}

# xdg-utils take a home with a space in its name apart at the space.
for home in empty with-other-programs; do
    echo "== a home $home"
    export HOME=$work/home-$home
    export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config
    export XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS=/etc/xdg GIO_USE_VFS=local
    # No session bus: gio would start one for the home, which would outlive the check.
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    unset XDG_CURRENT_DESKTOP
    export XDG_RUNTIME_DIR=$work/runtime-$home
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
    [[ "$home" == empty ]] || other_programs
    before=$(snapshot)

    "$folder/install-desktop"
    entry=$XDG_DATA_HOME/applications/veltrane-arc-extractor.desktop
    desktop-file-validate "$entry"
    default=$(xdg-mime query default application/x-veltrane-arc)
    if [[ "$default" != veltrane-arc-extractor.desktop ]]; then
        echo "xdg-mime names \"$default\" as the default program of .arc files"
        exit 1
    fi
    for size in 16x16 48x48 256x256 scalable; do
        compgen -G "$XDG_DATA_HOME/icons/hicolor/$size/apps/veltrane-arc-extractor.*" >/dev/null ||
            { echo "No icon of $size in the hicolor theme"; exit 1; }
    done

    mods="$work/Mods for $home"
    mkdir -p "$mods"
    cp "$folder/sample.arc" "$mods/game data.arc"
    gio open "$mods/game data.arc"
    main=$(window_titled '^Veltrane PC ARC Extractor$') ||
        { echo "Opening an .arc file through the desktop started no tool"; exit 1; }
    pid=$(xdotool getwindowpid "$main")
    press "$main" Down Return
    window_titled '^readme\.txt — game data\.arc$' >/dev/null ||
        { echo "The tool the desktop started does not list the archive"; exit 1; }
    "$close_window" "$main"
    for _ in $(seq 300); do
        [[ -d /proc/$pid ]] || break
        sleep 0.1
    done
    [[ ! -d /proc/$pid ]] || { echo "The tool did not end once its window was closed"; exit 1; }
    echo "-- the desktop opens .arc files with the tool"

    "$folder/install-desktop" --uninstall
    after=$(snapshot)
    if [[ "$after" != "$before" ]]; then
        echo "install-desktop --uninstall left the home otherwise than it was:"
        diff <(echo "$before") <(echo "$after") || true
        exit 1
    fi
    echo "-- --uninstall left the home as it was"
done
echo "install-desktop makes the tool the desktop's program for .arc files, and --uninstall"
echo "takes that back, leaving what other programs have"
