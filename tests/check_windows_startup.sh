#!/usr/bin/env bash
# What the portable zip's veltrane.exe opens or looks up while it starts under Wine, traced by
# strace (every call that takes a file name: a lookup of a missing file counts, an extraction
# could make it). The zip is unpacked into a folder where archives have left what Qt would read:
# in the program folder a qt6.conf and a qt.conf naming a plugin folder of the archive's, with a
# plugin in it; in the folder above, which "Extract all to…" can write too, what makes the
# relocatable Qt take that folder as its own, its plugins and its logging rules. Every path the
# start names in the program folder must be one that extraction refuses there; in the folder
# above, nothing but that folder itself.
#   check_windows_startup.sh <zip> <work folder, emptied first> <cmake> <wine> <start_and_close.exe>
# Exits 77, skipped, where strace cannot trace a process.
set -euo pipefail
zip=$1 work=$2 cmake=$3 wine=$4 starter=$5
unset WINEPATH

if ! probe=$(strace -qq -e trace=none true 2>&1); then
    echo "strace cannot trace a process here (not installed, or no ptrace in a container): $probe"
    exit 77
fi

# What extraction refuses in the program folder on Windows: the programs and libraries (printer
# drivers, as Wine looks for comdlg32's winspool.drv there, among them), Qt's configuration,
# the folders Qt looks for plugins in (of those, the ones it looks in for this tool), and the
# QtProject folder, there and in its data folder, where Qt for Windows reads logging rules.
refused_file() {
    case ${1,,} in
        *.exe | *.dll | *.drv | qt.conf | qt6.conf) return 0 ;;
    esac
    return 1
}
refused_folder() {
    case ${1,,} in
        platforms | platformthemes | platforminputcontexts | styles | imageformats | \
            iconengines | accessible | accessiblebridge | generic | qtproject | \
            data/qtproject) return 0 ;;
    esac
    return 1
}

rm -rf "$work"
mkdir -p "$work/above"
(cd "$work/above" && "$cmake" -E tar xf "$zip")
above=$work/above
folder=$above/$(basename "$zip" .zip)
printf '[Paths]\nPlugins=data/qtplugins\n' >"$folder/qt6.conf"
cp "$folder/qt6.conf" "$folder/qt.conf"
mkdir -p "$folder/data/qtplugins/imageformats" "$above/lib" "$above/plugins/imageformats"
cp "$folder/imageformats/qgif.dll" "$folder/data/qtplugins/imageformats/"
cp "$folder/imageformats/qgif.dll" "$above/plugins/imageformats/"
# Beside a Qt6Core.dll, ..\lib\libQt6Core.a makes the folder above Qt's own.
: >"$above/lib/libQt6Core.a"
printf '[Rules]\n*.debug=true\n' >"$above/qtlogging.ini"

log=$work/strace.log
echo "veltrane.exe in $folder, traced:"
strace -f -qq -y -e trace=%file -o "$log" \
    "$wine" "$starter" "$folder/veltrane.exe" "Veltrane PC ARC Extractor"

# Every name a call took first, and every one after a folder's descriptor, which -y spells out
# as the folder's path. Wine names files by full paths, through the drive folders of its prefix
# (".../dosdevices/z:" is the Linux root), or relative to a folder's descriptor; a relative name
# without one is Wine's own, in the folder of its prefix or server.
mapfile -t paths < <(
    grep -oP '(^\d+ +\w+\(|(AT_FDCWD|\d+)<[^>]*>, )"([^"\\]|\\.)*"' "$log" |
        sed -E 's#^[0-9]+ +[a-z0-9_]+\("#"#; s#^(AT_FDCWD|[0-9]+)<[^>]*>, "/#"/#' |
        sed -E 's#^(AT_FDCWD|[0-9]+)<([^>]*)>, "(.*)"$#\2/\3#' |
        sed -E 's#^"(.*)"$#\1#; s#^.*/dosdevices/z:/#/#' | grep '^/' | sort -u |
        xargs -d '\n' realpath -ms -- | sort -u)

looked_up=() not_refused=()
for path in "${paths[@]}"; do
    case $path in
        "$folder") ;;
        "$folder"/*)
            name=${path#"$folder"/}
            looked_up+=("$name")
            # Wine looks up a missing folder as it does a file; a file of a plugin folder's
            # name is nothing to Qt.
            if [[ "$name" == data/* ]]; then
                refused_folder "$(cut -d/ -f1-2 <<<"$name")" && continue
            fi
            if [[ "$name" == */* || -d "$path" ]]; then
                refused_folder "${name%%/*}" && continue
            else
                refused_file "$name" || refused_folder "$name" && continue
            fi
            # The data folder itself, looked up on the way to data/QtProject, is an ordinary
            # folder.
            [[ "$name" == data ]] && continue
            not_refused+=("$name") ;;
        "$above"/*) not_refused+=("${path#"$work"/}") ;;
    esac
done
echo "It looked up in its folder: ${looked_up[*]}"
if [[ ${#not_refused[@]} -gt 0 ]]; then
    echo "Extraction may write what the start looked up: ${not_refused[*]}"
    exit 1
fi
echo "It looked up nothing that extraction may write"
