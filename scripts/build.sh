#!/usr/bin/env bash
# Configures and builds the whole tree with Ninja on every core.
# Usage: scripts/build.sh <build-dir> [extra cmake arguments]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:?build directory}
shift
cmake -S "$root" -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" -j"$(nproc)"
