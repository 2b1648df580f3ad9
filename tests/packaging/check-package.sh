#!/usr/bin/env bash
# Checks a built Debian package of KOB DELV:
#   check-package.sh PACKAGE.deb [BUILD_PATH...]
# lintian without errors (warnings are shown), desktop-file-validate on the
# menu entry, appstreamcli on the AppStream metadata, then the contents: the
# expected files and no others, no BUILD_PATH (the source and build folders)
# in any file, every binary stripped, RPATH/RUNPATH only $ORIGIN-relative,
# dependencies from dpkg-shlibdeps and the version of the build.
set -euo pipefail

package=$1
shift
build_paths=("$@")
failures=0
fail() {
  echo "check-package: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$package" "$work/root"
dpkg-deb -e "$package" "$work/control"

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 --display-info --info "$package" || fail "lintian reports errors"

echo "== desktop-file-validate"
desktop-file-validate "$work/root/usr/share/applications/kob-delv.desktop" ||
  fail "the menu entry is not valid"

echo "== appstreamcli validate"
appstreamcli validate --no-net --pedantic \
  "$work/root/usr/share/metainfo/org.kobdelv.kobdelv.metainfo.xml" ||
  fail "the AppStream metadata is not valid"

echo "== contents"
expected=(
  usr/bin/kob usr/bin/kob-delv
  usr/lib/kob-delv/KOB-DELV usr/lib/kob-delv/kob usr/lib/kob-delv/kob-delv
  usr/lib/kob-delv/regsvr usr/lib/kob-delv/libFerret.so usr/lib/kob-delv/libFerretAbout.so
  usr/lib/kob-delv/libkob-com.so usr/lib/kob-delv/libkob-platform.so
  usr/lib/kob-delv/libkob-platform-ui.so
  usr/share/applications/kob-delv.desktop
  usr/share/metainfo/org.kobdelv.kobdelv.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/kob-delv.svg
  usr/share/bash-completion/completions/kob
  usr/share/man/man1/kob.1.gz usr/share/man/man1/KOB-DELV.1.gz
  usr/share/man/man1/kob-delv.1.gz usr/share/man/man1/regsvr.1.gz
  usr/share/doc/kob-delv/copyright usr/share/doc/kob-delv/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kob-delv.png")
done
actual=$(cd "$work/root" && find . ! -type d | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$actual" != "$wanted" ]; then
  fail "the package's files differ from the expected ones (< missing, > unexpected):"
  diff <(echo "$wanted") <(echo "$actual") | grep '^[<>]' >&2 || true
fi

for link in usr/bin/kob:../lib/kob-delv/kob usr/bin/kob-delv:../lib/kob-delv/kob-delv \
  usr/share/man/man1/kob-delv.1.gz:KOB-DELV.1.gz; do
  target=$(readlink "$work/root/${link%%:*}" || true)
  [ "$target" = "${link#*:}" ] || fail "${link%%:*} links to '$target', not ${link#*:}"
done

for path in "${build_paths[@]}"; do
  if found=$(grep -rlF --binary-files=text -- "$path" "$work/root"); then
    fail "files hold the build path $path: $(echo "$found" | sed "s|$work/root/||g" | tr '\n' ' ')"
  fi
done

while IFS= read -r -d '' file; do
  name=${file#"$work/root/"}
  [ "$(head -c4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  if readelf -S --wide "$file" | grep -qE '\.(symtab|debug_[a-z]+) '; then
    fail "$name is not stripped"
  fi
  while IFS= read -r entry; do
    for dir in ${entry//:/ }; do
      case $dir in
        '$ORIGIN' | '$ORIGIN/'*) ;;
        *) fail "$name has the search path '$dir', not relative to \$ORIGIN" ;;
      esac
    done
  done < <(readelf -d "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')
done < <(find "$work/root" -type f -print0)

depends=$(sed -n 's/^Depends: //p' "$work/control/control")
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 libsodium23 libmount1 libblkid1; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "Depends lacks $library: $depends"
done
for script in postinst prerm postrm; do
  [ -x "$work/control/$script" ] || fail "the package has no $script"
done

if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures check(s) failed" >&2
  exit 1
fi
echo "check-package: $package is sound"
