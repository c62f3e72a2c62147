#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vignar (the desktop program).
# Without a display: xvfb-run ./run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=$("$root/scripts/setup.sh" | tail -n 1)
exec "$build/app/vignar" "$@"
