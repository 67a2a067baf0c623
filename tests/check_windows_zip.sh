#!/usr/bin/env bash
# The portable zip as a Windows user gets it: unpacked into an empty folder, it holds the tool,
# its README (with a byte order mark and CRLF line ends) and the licences of what it ships, and
# its image format plugins; Explorer finds the tool's icon, version and company in veltrane.exe. The tool is started there under Wine, on Qt's windows
# platform, with no folder on the library search path but its own and the system's. It must
# come up, stay up, and end with status 0 when its window is closed. With a DLL or the platform
# plugin taken out of a copy it must not: that shows the check can fail. Started with an archive,
# as "Open with" starts it, it must list that archive: the preview of its first entry comes up.
# The decoder helper there, veltrane-decoder.exe, must read a TIFF and a WebP image with the
# zip's image format plugins, a DDS with the preview's own readers, libsquish within, and decode
# an Ogg Vorbis sound with the zip's libsndfile and tell its length, as the preview does; the
# tool's preview of the first image must come up. Started with an archive named like one of
# Qt's options, it lists it too. veltrane-cli.exe, a console program, lists the sample archive
# from the folder.
#   check_windows_zip.sh <zip> <work folder, emptied first> <cmake> <wine> <start_and_close.exe>
#       <image_probe.exe> <folder of the test images and sounds> <audio_probe.exe>
set -euo pipefail
zip=$1 work=$2 cmake=$3 wine=$4 starter=$5 probe=$6 images=$7 audio_probe=$8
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
for file in veltrane.exe veltrane-decoder.exe veltrane-cli.exe sample.arc README.txt platforms/qwindows.dll \
        styles/qwindowsvistastyle.dll imageformats/{qgif,qico,qjpeg,qtga,qtiff,qwebp,qwbmp}.dll \
        licenses/{LGPL-3.0,GPL-3.0,GCC-runtime-library-exception-3.1,winpthreads,Qt}.txt \
        licenses/Qt-imageformats.txt licenses/libsquish.txt Qt6Multimedia.dll Qt6Network.dll \
        libsndfile.dll licenses/{Qt-multimedia,libsndfile,mpg123,LAME,libogg,libvorbis,FLAC,Opus}.txt \
        licenses/LGPL-2.{0,1}.txt; do
    if [[ ! -f "$folder/$file" ]]; then
        echo "The zip has no $file"
        exit 1
    fi
done
# Notepad of every Windows shows the README right with UTF-8's byte order mark and CRLF line
# ends.
if [[ "$(head -c 3 "$folder/README.txt" | od -An -tx1 | tr -d ' ')" != efbbbf ]]; then
    echo "The zip's README.txt does not start with UTF-8's byte order mark"
    exit 1
fi
if LC_ALL=C grep -qv $'\r$' "$folder/README.txt"; then
    echo "The zip's README.txt has lines that do not end with CRLF:"
    LC_ALL=C grep -nv $'\r$' "$folder/README.txt" | head -n 5
    exit 1
fi
# The preview does not read ICNS: its reader takes whatever memory a header claims.
if [[ -e "$folder/imageformats/qicns.dll" ]]; then
    echo "The zip holds imageformats/qicns.dll"
    exit 1
fi

# The icon, in the sizes Windows asks for, and the version information Explorer shows.
wrestool -x --type=group_icon -o "$work/veltrane.ico" "$folder/veltrane.exe"
sizes=$(icotool -l "$work/veltrane.ico" | grep -o -- '--width=[0-9]*' | cut -d= -f2 | xargs)
if [[ "$sizes" != "16 20 24 32 40 48 64 256" ]]; then
    echo "veltrane.exe's icon has the sizes \"$sizes\", not 16 to 256"
    exit 1
fi
version=${top#veltrane-}
version=${version%%-*}
# Each name of the version's texts is followed by its value.
mapfile -t texts < <(wrestool -x --raw --type=version "$folder/veltrane.exe" | strings -el -n 2)
for expected in "ProductName=Veltrane PC ARC Extractor" \
        "CompanyName=The Veltrane PC ARC Extractor developers" \
        "FileDescription=Veltrane PC ARC Extractor" "ProductVersion=$version" \
        "FileVersion=$version" "OriginalFilename=veltrane.exe"; do
    found=
    for i in "${!texts[@]}"; do
        [[ "${texts[$i]}=${texts[$((i + 1))]:-}" == "$expected" ]] && found=1
    done
    if [[ -z "$found" ]]; then
        echo "veltrane.exe's version information has no $expected: ${texts[*]}"
        exit 1
    fi
done
if ! printf '%s\n' "${texts[@]}" | grep -qx 'Copyright (C) [0-9]* the developers of the Veltrane PC ARC Extractor'; then
    echo "veltrane.exe's version information has no copyright line: ${texts[*]}"
    exit 1
fi

# Starts veltrane.exe in the folder given and, once its window has been up for 2 s, closes it.
comes_up() {
    echo "veltrane.exe in $1:"
    "$wine" "$starter" "$1/veltrane.exe" "Veltrane PC ARC Extractor"
}

comes_up "$folder"

# An archive in a folder of another name, with a space and a letter beyond ASCII, as Explorer
# names it to the tool; Wine reads the command line in the locale's encoding.
mods="$work/Mods für Veltrane"
mkdir "$mods"
cp "$folder/sample.arc" "$mods/game data.arc"
echo "veltrane.exe in $folder, started with $mods/game data.arc:"
LC_ALL=C.UTF-8 "$wine" "$starter" "$folder/veltrane.exe" "Veltrane PC ARC Extractor" \
    "Z:${mods//\//\\}\\game data.arc" "readme.txt"

# Qt takes none of the tool's arguments, so a file named like one of its options opens: here
# in the tool's folder, where the tool starts, named as it is.
cp "$folder/sample.arc" "$folder/-reverse"
echo "veltrane.exe in $folder, started with -reverse:"
"$wine" "$starter" "$folder/veltrane.exe" "Veltrane PC ARC Extractor" "-reverse" "readme.txt"
rm "$folder/-reverse"

# The console tool: a console program (subsystem 3), which lists the archive beside it.
subsystem=$(x86_64-w64-mingw32-objdump -p "$folder/veltrane-cli.exe" | sed -n 's/^Subsystem[[:space:]]*0*\([0-9a-f]*\).*/\1/p')
if [[ "$subsystem" != 3 ]]; then
    echo "veltrane-cli.exe is no console program: its subsystem is $subsystem"
    exit 1
fi
listed=$(cd "$folder" && "$wine" veltrane-cli.exe list sample.arc)
expected=$'\\readme.txt\n\\data\\maps\\forest\\level1.map\n\\sound\\silence.wav\n\\textures\\logo.dds'
if [[ "${listed//$'\r'/}" != "$expected" ]]; then
    echo "veltrane-cli.exe in $folder did not list sample.arc but: $listed"
    exit 1
fi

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

# Through the zip's decoder helper, its own Qt and plugins, from the folder they are in.
cp "$probe" "$folder/"
mkdir "$work/images"
read_images=$("$wine" "$folder/$(basename "$probe")" "Z:${work//\//\\}\\images" \
    "Z:$images/4x3.tiff" "Z:$images/4x3.webp" "Z:$images/4x3.dds")
echo "$read_images"
read_images=${read_images//$'\r'/}
formats=" $(sed -n 's/^formats: //p' <<<"$read_images") "
for format in tga tiff wbmp webp; do
    if [[ "$formats" != *" $format "* ]]; then
        echo "The zip's image format plugins do not read $format"
        exit 1
    fi
done
if [[ "$formats" == *" icns "* ]]; then
    echo "The zip's image format plugins read icns"
    exit 1
fi
# The DDS is of DXT1, red above blue: its first pixel red.
for expected in "4x3.tiff: tiff 4x3" "4x3.webp: webp 4x3" "4x3.dds: dds 4x3 DXT1 #ffff0000"; do
    if ! grep -qx "$expected" <<<"$read_images"; then
        echo "The zip's decoder helper did not read that: $expected"
        exit 1
    fi
done
echo "veltrane.exe in $folder, started with $work/images/images.arc:"
"$wine" "$starter" "$folder/veltrane.exe" "Veltrane PC ARC Extractor" \
    "Z:${work//\//\\}\\images\\images.arc" "4x3.tiff"

# tone.ogg: a second and a half of 440 Hz, mono at 22050 Hz, encoded by libsndfile's Ogg
# Vorbis encoder (sf_open with SF_FORMAT_OGG | SF_FORMAT_VORBIS, as tests/testsounds.h does).
# Windows' own Media Foundation has no Ogg Vorbis: this is libsndfile's.
cp "$audio_probe" "$folder/"
read_sounds=$("$wine" "$folder/$(basename "$audio_probe")" "Z:$images/tone.ogg")
echo "$read_sounds"
read_sounds=${read_sounds//$'\r'/}
if ! grep -qx "tone.ogg: Ogg Vorbis, 22050 Hz, 1 channels, 0:01.5" <<<"$read_sounds"; then
    echo "The zip's decoder helper did not decode tone.ogg to its length"
    exit 1
fi
echo "The zip's veltrane.exe comes up on its own, and not without a DLL or its platform plugin;"
echo "it opens the archive it is started with, -reverse too; its decoder helper reads TIFF, WebP"
echo "and DDS, decodes Ogg Vorbis and tells the sound's length, and the preview of an image comes"
echo "up; its veltrane-cli.exe, a console program, lists the sample archive"
