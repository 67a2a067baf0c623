#!/usr/bin/env bash
# The portable zip as a Windows user gets it: unpacked into an empty folder, its veltrane.exe is
# started there under Wine, on Qt's windows platform, with no folder on the library search path
# but its own and the system's. It must come up, stay up, and end with status 0 when its window
# is closed. With a DLL or the platform plugin taken out of a copy it must not: that shows the
# check can fail.
#   check_windows_zip.sh <zip> <work folder, emptied first> <cmake> <wine>
set -euo pipefail
zip=$1 work=$2 cmake=$3 wine=$4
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

# Starts veltrane.exe in the folder given; once it has been up for 2 s, closes its window as
# a user would, asking again while the window is still being made.
comes_up() {
    local folder=$1 pid status=0
    (cd "$folder" && exec "$wine" veltrane.exe) &
    pid=$!
    sleep 2
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" || status=$?
        echo "veltrane.exe in $folder ended by itself with status $status"
        return 1
    fi
    for _ in $(seq 60); do
        "$wine" taskkill /im veltrane.exe >/dev/null 2>&1 || true
        sleep 1
        kill -0 "$pid" 2>/dev/null || break
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" || true
        echo "veltrane.exe in $folder did not close within a minute"
        return 1
    fi
    wait "$pid" || status=$?
    echo "veltrane.exe in $folder came up and, closed, ended with status $status"
    [[ $status -eq 0 ]]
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
