#!/usr/bin/env bash
# Every command and option that "kob --help" (and each "kob COMMAND --help")
# names is documented in the man page docs/man/kob.1.scd and offered by the
# bash completion packaging/kob.bash-completion.
#   kob_docs_in_sync.sh KOB SOURCE_DIR
set -euo pipefail

kob=$1
source_dir=$2
man_page="$source_dir/docs/man/kob.1.scd"
completion="$source_dir/packaging/kob.bash-completion"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export KOB_DELV_HOME=$home KOB_DELV_REGISTRY=$home/registry KOB_DELV_DRIVES="C=$home"

help=$("$kob" --help)
commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\)\b.*/\1/p' <<<"$help" | sort -u)
if [ -z "$commands" ]; then
  echo "kob --help lists no commands under \"Commands:\"; this test reads that list" >&2
  exit 1
fi
# Options: any named in the overview, and the rows of each command's
# option table ("  -q, --quiet   Print ...").
options=$(grep -oE '(^|[][ ,|("])--?[a-zA-Z][a-zA-Z0-9-]*' <<<"$help" | sed 's/^[][ ,|("]//')
for command in $commands; do
  options+=$'\n'$(timeout 20 "$kob" "$command" --help </dev/null 2>&1 |
    sed -n 's/^ \{1,8\}\(-[^ ].*\)/\1/p' | sed 's/   .*//' |
    grep -oE '(^|[ ,])--?[a-zA-Z0-9][a-zA-Z0-9-]*' | sed 's/^[ ,]//' || true)
done
options=$(sort -u <<<"$options" | sed '/^$/d')

missing=0
for command in $commands; do
  grep -qE "^\*$command\*" "$man_page" || {
    echo "$man_page: no entry for the command \"$command\" under COMMANDS" >&2
    missing=1
  }
  grep -qE "^ *local commands='.*\b$command\b" "$completion" || {
    echo "$completion: \"$command\" is not among the completed commands" >&2
    missing=1
  }
done
for option in $options; do
  grep -qF -- "*$option*" "$man_page" || {
    echo "$man_page: the option \"$option\" is not documented" >&2
    missing=1
  }
  grep -qE -- "(['\" ])$option(['\" ])" "$completion" || {
    echo "$completion: the option \"$option\" is not completed" >&2
    missing=1
  }
done
[ "$missing" -eq 0 ] || exit 1
echo "kob's $(wc -w <<<"$commands") commands and $(wc -w <<<"$options") options are in the man page and the completion"
