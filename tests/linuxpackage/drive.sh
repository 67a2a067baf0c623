# Drives the tool on the X display of DISPLAY as a user would, with xdotool; sourced by the
# checks. No window manager runs there: a window gets the keys once it has the input focus.

# The id of the first visible window whose title matches the regular expression, once one is
# there (looked for every 50 ms); fails when none comes within a minute, for a loaded machine.
window_titled() {
    local found
    for _ in $(seq 1200); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [[ -n "$found" ]] && { echo "$found"; return 0; }
        sleep 0.05
    done
    return 1
}

# Types the keys into the window.
press() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window" key --delay 50 "$@"
}

# Waits up to a minute until the file is there and holds as many bytes as expected.
wait_for_file() {
    local file=$1 size=$2
    for _ in $(seq 600); do
        [[ -f "$file" && $(stat -c %s "$file") -eq $size ]] && return 0
        sleep 0.1
    done
    return 1
}

# The bytes of an archive's entry number index (from 0), as its record gives them.
entry_bytes() {
    local archive=$1 index=$2 record size offset
    record=$((8 + 80 * index))
    size=$(od -A n -t d4 -j $((record + 68)) -N 4 "$archive" | tr -d ' ')
    offset=$(od -A n -t d4 -j $((record + 76)) -N 4 "$archive" | tr -d ' ')
    tail -c +$((offset + 1)) "$archive" | head -c "$size"
}

# How many pixels of the window are of the colour (#RRGGBB), from a screenshot of it.
pixels_of_colour() {
    local window=$1 colour=$2 shot
    shot=$(mktemp --suffix=.png)
    import -window "$window" "$shot"
    convert "$shot" -alpha off -fill black +opaque "$colour" -fill white -opaque "$colour" \
        -format '%[fx:round(mean*w*h)]' info:
    rm -f "$shot"
}
