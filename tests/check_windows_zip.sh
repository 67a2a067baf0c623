#!/usr/bin/env bash
# The portable zip as a Windows user gets it: unpacked into an empty folder, its veltrane.exe is
# started there under Wine, on Qt's windows platform, with no folder on the library search path
# but its own and the system's. It must come up, stay up, and end with status 0 when its window
# is closed. With a DLL or the platform plugin taken out of a copy it must not: that shows the
# check can fail.
#   check_windows_zip.sh <zip> <work folder, emptied first> <cmake> <wine> <start_and_close.exe>
set -euo pipefail
zip=$1 work=$2 cmake=$3 wine=$4 starter=$5
unset WINEPATH

rm -rf "$work"
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && "$cmake" -E tar xf "$zip")
top=$(basename "$zip" .zip)
listing=$(ls -A "$work/unpacked")
if [[ "$listing" != "$top" ]]; then
    echo "The zip does not hold the one folder $top but: $listing"
    exit 1
fi
folder=$work/unpacked/$top
# What starting the tool does not load: the style falls back quietly, images load on demand.
for file in veltrane.exe sample.arc platforms/qwindows.dll styles/qwindowsvistastyle.dll \
        imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll; do
    if [[ ! -f "$folder/$file" ]]; then
        echo "The zip has no $file"
        exit 1
    fi
done

# Starts veltrane.exe in the folder given and, once its window has been up for 2 s, closes it.
comes_up() {
    echo "veltrane.exe in $1:"
    "$wine" "$starter" "$1/veltrane.exe" "Veltrane PC ARC Extractor"
}

comes_up "$folder"

for missing in Qt6Widgets.dll platforms/qwindows.dll; do
    without=$work/without-${missing//\//-}
    rm -rf "$without"
    cp -r "$folder" "$without"
    rm "$without/$missing"
    if comes_up "$without"; then
        echo "veltrane.exe came up without $missing: the check proves nothing"
        exit 1
    fi
done
echo "The zip's veltrane.exe comes up on its own, and not without a DLL or its platform plugin"
