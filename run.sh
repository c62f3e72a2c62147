#!/usr/bin/env bash
# Installs what is missing, builds, and runs Vignar's batch tool with the given arguments:
#   ./run.sh thumbs ~/Photos/*.jpg -o ~/Photos/thumbnail
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=$("$root/scripts/setup.sh" | tail -n 1)
exec "$build/cli/vignar-batch" "$@"
