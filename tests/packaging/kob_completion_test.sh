#!/usr/bin/env bash
# The bash completion of kob, run against a real catalogue and the real tool:
#   kob_completion_test.sh KOB SOURCE_DIR REGISTRY
# REGISTRY: a registry file in which the Ferret control is registered (for
# the drive letters, which "kob drives" lists).
set -uo pipefail

kob=$1
source_dir=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Volumes"
for title in "Backup 3" "Bob's disk" Photos; do
  printf 'C:\\a\r\n' >"$home/Volumes/$title.kobt"
done
printf 'C:\\s\r\n' >"$home/Volumes/Secret.kobd"
export KOB_DELV_HOME=$home KOB_DELV_REGISTRY=$3 KOB_DELV_DRIVES="C=$home;E=$home"

# shellcheck source=../../packaging/kob.bash-completion
source "$source_dir/packaging/kob.bash-completion"
complete -p kob >/dev/null || {
  echo "the completion does not register itself for kob" >&2
  exit 1
}

failures=0
# expect "WORDS..." "REPLIES" : the last word is the one being completed;
# REPLIES are the completions, one per line, in any order.
expect() {
  local line=$1 want=$2
  eval "COMP_WORDS=($line)"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_WORDS[0]=$kob
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kob
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort)
  want=$(printf '%s\n' "$want" | sed '/^$/d' | sort)
  if [ "$got" != "$want" ]; then
    echo "completing \"$line\": expected [$want], got [$got]" >&2
    failures=$((failures + 1))
  fi
}

expect "kob " $'init\nvolumes\nsearch\ndrives\nindex\npasswd\ninfo\nrename\nremove\nhelp\n--help\n-h\n--version\n-V'
expect "kob se" "search"
expect "kob search --v" "--volume"
expect "kob search --" $'--volume\n--password-stdin\n--quiet\n--count\n--limit\n--threads\n--format\n--null\n--posix\n--help\n--'
expect "kob search --format " $'lines\ncsv\njson'
expect "kob search --format csv --p" $'--password-stdin\n--posix'
expect "kob search --volume B" $'Backup\\ 3\nBob\\\'s\\ disk'
expect "kob search -v '\"Ba'" '"Backup 3"'
expect "kob search --volume Photos --volume Ph" "Photos"
expect "kob search --volume S" ""
expect "kob search --limit " ""
expect "kob search --limit 5 --c" "--count"
expect "kob search --threads 2 --volume Ph" "Photos"
expect "kob search -- --v" ""
expect "kob volumes --" $'--password-stdin\n--long\n--help'
expect "kob info P" "Photos"
expect "kob rename --password-stdin P" "Photos"
expect "kob remove --y" "--yes"
expect "kob index " $'c\ne'
expect "kob index --protected " $'c\ne'
expect "kob index c P" "Photos"
expect "kob index -p c Photos --o" "--overwrite"
expect "kob help i" $'init\nindex\ninfo'
expect "kob drives -" $'--help\n-h'
expect "kob bogus " ""

[ "$failures" -eq 0 ] || exit 1
echo "the completion offers commands, options, volume titles and drive letters"
