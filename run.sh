#!/usr/bin/env bash
# Installs what is missing, builds the program and the batch tool (not the
# tests and benchmarks), and starts Vignar (the desktop program).
# Without a display: xvfb-run ./run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=$("$root/scripts/setup.sh" --target vignar --target vignar-batch | tail -n 1)
exec "$build/app/vignar" "$@"
