#!/usr/bin/env bash
# Builds the Debian package of KOB DELV, kob-delv_<version>_<arch>.deb, in the
# folder KOB_PACKAGE_DIR names (default build/package): a Release build for
# the system layout (program folder /usr/lib/kob-delv, each user's catalogue
# in $XDG_DATA_HOME/kob-delv), packed by CPack. Prints the package's path
# (alone on standard output; what the build says goes to standard error).
# KOB_WERROR=ON turns compiler warnings into errors (CI sets it).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build/deb"
package_dir=${KOB_PACKAGE_DIR:-$source_dir/build/package}
mkdir -p "$package_dir"
package_dir=$(cd "$package_dir" && pwd)

"$source_dir/scripts/install-dependencies.sh" --packaging >&2
# Debian's hardening flags (fortified functions, stack protector, read-only
# relocations bound at start-up), as a package built by Debian's tools has them.
# Run from the source folder, whose path the flags map to "." in debug info.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxx_flags="$(cd "$source_dir" && dpkg-buildflags --get CPPFLAGS) $(cd "$source_dir" && dpkg-buildflags --get CXXFLAGS)"
linker_flags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKOB_SYSTEM_LAYOUT=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DKOB_BUILD_TESTS=OFF -DKOB_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$linker_flags" -DCMAKE_MODULE_LINKER_FLAGS="$linker_flags" \
  -DKOB_WERROR="${KOB_WERROR:-OFF}" >/dev/null
# The build's output goes to standard error: standard output carries only
# the package's path, for callers that keep it.
cmake --build "$build_dir" -j "$(nproc)" >&2

version=$(sed -n 's/^CPACK_PACKAGE_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
version=${version:-$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")}
package="$package_dir/kob-delv_${version}_$(dpkg --print-architecture).deb"
rm -f "$package"
(cd "$build_dir" && cpack -G DEB -B "$package_dir" >/dev/null)
rm -rf "$package_dir/_CPack_Packages"
if [ ! -f "$package" ]; then
  echo "build-package: CPack did not make $package" >&2
  exit 1
fi
echo "$package"
