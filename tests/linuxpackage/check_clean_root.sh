#!/usr/bin/env bash
# The Linux folder on a system that has no Qt: a Debian 12 minbase root, made by debootstrap
# from the package registry apt uses, with nothing more than the packages the folder's README
# tells a user to install (its "sudo apt install" line). The tarball is unpacked there into a
# folder with a space in its name. Inside the root (its own libraries, its own /proc), every
# executable, library and plugin of the folder must find its Qt libraries in the folder, and
# every library it needs but GTK's, which the folder uses only where it is there. Then the tool
# starts there on the X display of the run (Xvfb, reached through its abstract socket) with
# sample.arc, lists it (the preview of its first entry comes up), extracts that entry byte for
# byte into its folder, and ends with status 0 when its window is closed; started again with an
# archive holding a TIFF image, it previews the image through the folder's plugins and
# libraries. The root is kept for the next run; it is made anew when the README's packages
# change. Exits 77, saying why, where no root can be made: not run as root, no debootstrap, no
# Debian 12 registry in apt's sources or none reached, no namespaces for a chroot.
#   check_clean_root.sh <tarball> <root folder, kept> <work folder, emptied first>
#       <write_archive> <close_window>
set -euo pipefail
tarball=$1 root=$2 work=$3 write_archive=$4 close_window=$5
here=$(dirname "$(realpath "$0")")
source "$here/drive.sh"

skip() {
    echo "SKIPPED: $*"
    exit 77
}

[[ $(id -u) -eq 0 ]] || skip "making a root with debootstrap and entering it with chroot needs root"
command -v debootstrap >/dev/null ||
    skip "debootstrap is not installed (scripts/install-deps --linux-package installs it)"
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Identifier: Packages' 2>/dev/null | awk '$2 == "bookworm" && $3 == "main" { print $1; exit }')
[[ -n "$mirror" ]] || skip "apt's sources name no registry of Debian 12 (bookworm main)"
unshare --mount --pid --fork true 2>/dev/null ||
    skip "no mount and process namespaces can be made here (a container without CAP_SYS_ADMIN?)"

rm -rf "$work"
mkdir -p "$work"
top=$(basename "$tarball" .tar.gz)
tar -xzf "$tarball" -C "$work"
readme=$work/$top/README.txt
packages=$(sed -n 's/^ *sudo apt install //p' "$readme")
[[ -n "$packages" ]] || { echo "The folder's README has no \"sudo apt install\" line"; exit 1; }

echo "== the root, $root"
wanted="bookworm minbase from $mirror with: $packages"
if [[ "$(cat "$root/.veltrane-ready" 2>/dev/null)" != "$wanted" ]]; then
    rm -rf "$root"
    log=$work/debootstrap.log
    started=$SECONDS
    if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1; then
        tail -n 20 "$log"
        # A registry that answers nothing is not a fault of the folder.
        if grep -q -E 'Failure trying to run|Couldn.t download|Failed getting release file' \
                "$log" && ! grep -q 'Base system installed' "$log"; then
            rm -rf "$root"
            skip "debootstrap could not fetch Debian 12 from $mirror"
        fi
        exit 1
    fi
    # shellcheck disable=SC2086  # one package a word
    chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get install -y -qq \
        --no-install-recommends $packages >"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log"; exit 1; }
    chroot "$root" apt-get clean
    echo "$wanted" >"$root/.veltrane-ready"
    echo "-- made in $((SECONDS - started)) s"
fi
for forbidden in 'libqt6*' 'libQt6*.so*' 'libxcb-icccm*' 'libmd4c*'; do
    found=$(find "$root/usr/lib" "$root/lib" -name "$forbidden" 2>/dev/null | head -n 1)
    if [[ -n "$found" ]]; then
        echo "The clean root is not clean: it has ${found#"$root"}"
        exit 1
    fi
done

# Runs the command in the root, as the root's own system: its libraries, its /proc.
in_root() {
    unshare --mount --pid --fork --kill-child chroot "$root" /bin/sh -c \
        'mount -t proc proc /proc && exec "$@"' sh "$@"
}

inside=/srv/veltrane\ check
rm -rf "$root$inside"
mkdir -p "$root$inside"
mv "$work/$top" "$root$inside/"
folder=$inside/$top

echo "== ldd of every ELF file of the folder, in the root"
elf=()
while IFS= read -r -d '' file; do
    [[ "$(head -c 4 "$file" | od -A n -t x1 | tr -d ' ')" == 7f454c46 ]] && elf+=("${file#"$root"}")
done < <(find "$root$folder" -type f -print0)
# shellcheck disable=SC2016  # expanded in the root
in_root /bin/sh -c 'for file; do echo "== $file"; ldd "$file" 2>&1; done' sh "${elf[@]}" \
    >"$work/ldd.log"
failed=0
file=
while IFS= read -r line; do
    if [[ "$line" == "== "* ]]; then
        file=${line#"== $folder/"}
        continue
    fi
    # Qt from the folder alone, and nothing missing but GTK's libraries, for its theme.
    if [[ "$line" == *"libQt6"* && "$line" != *"=> $folder/"* ]]; then
        echo "$file: Qt not from the folder: $line"
        failed=1
    fi
    if [[ "$line" == *"not found"* && "$file" != platformthemes/libqgtk3.so ]]; then
        echo "$file: $line"
        failed=1
    fi
done <"$work/ldd.log"
[[ $failed -eq 0 ]]
echo "-- ${#elf[@]} files: Qt from the folder, nothing missing"

cp "${XAUTHORITY:?the check runs under xvfb-run}" "$root/tmp/veltrane-check-xauthority"
rm -rf "$root/tmp/veltrane-check-runtime"
mkdir -m 700 "$root/tmp/veltrane-check-runtime"
# Starts the tool in its folder in the root, as from a file manager, with an environment of
# its own; its status goes to the file status.
start_tool() {
    local status=$1
    shift
    (
        set +e
        in_root env -i DISPLAY="$DISPLAY" XAUTHORITY=/tmp/veltrane-check-xauthority \
            XDG_RUNTIME_DIR=/tmp/veltrane-check-runtime HOME=/root LANG=C.UTF-8 \
            /bin/sh -c 'cd "$1" && shift && exec ./veltrane "$@"' sh "$folder" "$@" \
            >>"$work/tool.log" 2>&1
        echo $? >"$status"
    ) &
}

# Closes the tool's main window and waits for the tool to end with status 0.
close_tool() {
    local window=$1 status=$2
    "$close_window" "$window"
    for _ in $(seq 300); do
        [[ -s "$status" ]] && break
        sleep 0.1
    done
    if [[ "$(cat "$status" 2>/dev/null)" != 0 ]]; then
        echo "The tool did not end with status 0 once its window was closed: $(cat "$status" 2>/dev/null || echo 'still running')"
        cat "$work/tool.log"
        exit 1
    fi
}

echo "== veltrane-cli, listing sample.arc"
listed=$(in_root env -i HOME=/root LANG=C.UTF-8 /bin/sh -c 'cd "$1" && exec ./veltrane-cli list sample.arc' sh "$folder") ||
    { echo "veltrane-cli list sample.arc failed: $listed"; exit 1; }
[[ "$listed" == *readme.txt* ]] || { echo "veltrane-cli listed no readme.txt: $listed"; exit 1; }
echo "-- it listed $(wc -l <<<"$listed") entries"

echo "== the tool with sample.arc"
started=$(date +%s%N)
start_tool "$work/status-sample" sample.arc
main=$(window_titled '^Veltrane PC ARC Extractor$') ||
    { echo "The tool showed no window"; cat "$work/tool.log"; exit 1; }
echo "-- its window came up $((($(date +%s%N) - started) / 1000000)) ms after the start"
# The list has the focus once an archive is listed: its first Down selects the first row; then
# Extract in its menu.
press "$main" Down shift+F10
sleep 0.5
press "$main" e
expected=$work/readme.txt
entry_bytes "$root$folder/sample.arc" 0 >"$expected"
if ! wait_for_file "$root$folder/readme.txt" "$(stat -c %s "$expected")" ||
        ! cmp "$expected" "$root$folder/readme.txt"; then
    echo "Extract did not write readme.txt byte for byte into the tool's folder"
    exit 1
fi
echo "-- readme.txt extracted byte for byte"
press "$main" Return
window_titled '^readme\.txt — sample\.arc$' >/dev/null ||
    { echo "No preview of readme.txt: sample.arc is not listed"; cat "$work/tool.log"; exit 1; }
echo "-- sample.arc listed, its first entry previewed"
close_tool "$main" "$work/status-sample"

echo "== the tool with an archive holding a TIFF image"
image=$work/magenta.tiff
convert -size 64x48 xc:'#FF00FF' -compress lzw "$image"
"$write_archive" "$root$folder/images.arc" 'textures\magenta.tiff' "$image"
start_tool "$work/status-image" images.arc
main=$(window_titled '^Veltrane PC ARC Extractor$') ||
    { echo "The tool showed no window"; cat "$work/tool.log"; exit 1; }
press "$main" Down Return
preview=$(window_titled '^textures.magenta\.tiff — images\.arc$') ||
    { echo "No preview of the image"; cat "$work/tool.log"; exit 1; }
shown=0
for _ in $(seq 100); do
    shown=$(pixels_of_colour "$preview" '#FF00FF')
    ((shown >= 64 * 48)) && break
    sleep 0.2
done
if ((shown < 64 * 48)); then
    import -window "$preview" "$work/preview.png"
    echo "The preview does not show the image: $shown magenta pixels, see $work/preview.png"
    cat "$work/tool.log"
    exit 1
fi
echo "-- the image previewed ($shown magenta pixels)"
close_tool "$main" "$work/status-image"
echo "The folder runs in a clean Debian 12 root: Qt from the folder, sample.arc listed and an"
echo "entry extracted byte for byte, a TIFF image previewed, status 0 at the close"
