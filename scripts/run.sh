#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"

build_dir=${QELT_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELT_BUILD_TESTS=OFF

program="$build_dir/bin/qelt-studio"
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "The build did not produce $program" >&2
exit 1
