#!/usr/bin/env bash
# The Linux folder as a user unpacks it: one folder, holding the tool and its decoder helper, the
# desktop installer, the README and the licences, the plugins of the platforms and of the image
# formats (not ICNS); every ELF file in it with an RPATH, no RUNPATH, that leads to lib/ from where the file
# lies; and no file needing a C library or a C++ library newer than the README says.
#   check_linux_folder.sh <tarball> <work folder, emptied first>
set -euo pipefail
tarball=$1 work=$2

rm -rf "$work"
mkdir -p "$work"
tar -xzf "$tarball" -C "$work"
top=$(basename "$tarball" .tar.gz)
listing=$(ls -A "$work")
if [[ "$listing" != "$top" ]]; then
    echo "The tarball does not hold the one folder $top but: $listing"
    exit 1
fi
folder=$work/$top
for file in veltrane veltrane-decoder veltrane-cli install-desktop sample.arc README.txt \
        share/bash-completion/completions/veltrane-cli \
        platforms/{libqxcb,libqwayland-egl,libqwayland-generic,libqoffscreen}.so \
        xcbglintegrations/libqxcb-glx-integration.so wayland-shell-integration/libxdg-shell.so \
        platformthemes/{libqgtk3,libqxdgdesktopportal}.so \
        imageformats/libq{gif,ico,jpeg,tga,tiff,webp,wbmp}.so \
        lib/libQt6{Core,Gui,Widgets,XcbQpa,WaylandClient}.so.6 \
        licenses/{LGPL-3,GPL-3,libqt6core6,qt6-image-formats-plugins}.txt \
        share/icons/hicolor/{48x48/apps/veltrane.png,scalable/apps/veltrane.svg}; do
    if [[ ! -f "$folder/$file" ]]; then
        echo "The folder has no $file"
        exit 1
    fi
done
for file in veltrane veltrane-decoder veltrane-cli install-desktop; do
    [[ -x "$folder/$file" ]] || { echo "$file in the folder is not executable"; exit 1; }
done
if [[ -e "$folder/imageformats/libqicns.so" ]]; then
    echo "The folder holds imageformats/libqicns.so"
    exit 1
fi

glibc=$(grep -o 'GNU C library [0-9.]*[0-9]' "$folder/README.txt" | grep -o '[0-9.]*$')
glibcxx=$(grep -o 'GLIBCXX_[0-9.]*[0-9]' "$folder/README.txt" | head -n 1)
[[ -n "$glibc" && -n "$glibcxx" ]] ||
    { echo "The README names no C library version (GNU C library X.Y, GLIBCXX_X.Y.Z)"; exit 1; }
failed=0
count=0
needed=()
while IFS= read -r -d '' file; do
    [[ "$(head -c 4 "$file" | od -A n -t x1 | tr -d ' ')" == 7f454c46 ]] || continue
    count=$((count + 1))
    relative=${file#"$folder/"}
    to_lib=$(realpath --relative-to="$(dirname "$file")" "$folder/lib")
    expected='$ORIGIN'
    [[ "$to_lib" == . ]] || expected="\$ORIGIN/$to_lib"
    dynamic=$(readelf -d "$file")
    if grep -q RUNPATH <<<"$dynamic" ||
            ! grep -q -F "Library rpath: [$expected]" <<<"$dynamic"; then
        echo "$relative: not the RPATH $expected alone: $(grep -E 'RPATH|RUNPATH' <<<"$dynamic" || echo none)"
        failed=1
    fi
    mapfile -t -O "${#needed[@]}" needed < <(objdump -T "$file" | grep -o -E 'GLIBC(XX)?_[0-9.]+[0-9]' | sort -u)
done < <(find "$folder" -type f -print0)
[[ $failed -eq 0 ]]
newest_glibc=$(printf '%s\n' "${needed[@]}" | sed -n 's/^GLIBC_//p' | sort -V | tail -n 1)
newest_glibcxx=$(printf '%s\n' "${needed[@]}" | grep '^GLIBCXX_' | sort -V | tail -n 1)
if [[ "$(printf '%s\n' "$newest_glibc" "$glibc" | sort -V | tail -n 1)" != "$glibc" ]]; then
    echo "The folder needs the GNU C library $newest_glibc; the README says $glibc"
    exit 1
fi
if [[ "$(printf '%s\n' "$newest_glibcxx" "$glibcxx" | sort -V | tail -n 1)" != "$glibcxx" ]]; then
    echo "The folder needs $newest_glibcxx; the README says $glibcxx"
    exit 1
fi
echo "The folder holds the tool, its plugins, README and licences; its $count ELF files lead to"
echo "lib/ by their RPATH and need the GNU C library $newest_glibc and $newest_glibcxx at most"
