#!/usr/bin/env bash
# Runs a command with a sound output of its own: a PulseAudio server of the run's alone, whose
# one output is a null sink, which takes sound at the pace of a real one and plays nothing. The
# server ends with the command.
#   with_null_sound.sh <command> [<argument>...]
set -euo pipefail
folder=$(mktemp -d)
pulseaudio --daemonize=no --disallow-exit --exit-idle-time=-1 --use-pid-file=no -n \
    --load="module-null-sink sink_name=null" \
    --load="module-native-protocol-unix socket=$folder/socket auth-anonymous=1" \
    >"$folder/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$folder"' EXIT
for _ in $(seq 100); do
    [[ -S "$folder/socket" ]] && break
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$folder/server.log"
        exit 1
    fi
    sleep 0.1
done
PULSE_SERVER=unix:$folder/socket "$@"
