#!/usr/bin/env bash
# Installs, builds and starts Solvo Designer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/bin/solvo-designer "$@"
