#!/usr/bin/env bash
# The program ends at once, silently and with status 0, when the catalogue
# home has no settings file or its first line is empty; it creates nothing.
set -u
program=$1
home=$(mktemp -d)
runtime=$(mktemp -d)  # the toolkit's own folder, kept apart from the catalogue
trap 'rm -rf "$home" "$runtime"' EXIT
export KOB_DELV_HOME=$home QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime

check() {  # description, then the expected file listing
    local output status
    output=$(timeout 20 "$program" 2>&1)
    status=$?
    if [ "$status" -ne 0 ] || [ -n "$output" ]; then
        echo "FAIL: $1: status $status, output: $output"
        exit 1
    fi
    if [ "$(ls -A "$home")" != "$2" ]; then
        echo "FAIL: $1: the catalogue home now holds: $(ls -A "$home")"
        exit 1
    fi
}

check "no settings file" ""
printf '\r\n7815\r\n5685\r\n' > "$home/Kob-Delv.ini"
check "an empty first line" "Kob-Delv.ini"
[ "$(od -An -c "$home/Kob-Delv.ini" | tr -d ' \n')" = '\r\n7815\r\n5685\r\n' ] \
  || { echo "FAIL: the settings file changed"; exit 1; }
echo "1 passed, 0 failed"
