#!/usr/bin/env bash
# Builds kxpi (Release) and runs it in the current directory, which receives kx_pi.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/scripts/deps.sh" build
cmake -S "$here" --preset release >/dev/null
cmake --build "$here/build/release" --target kxpi >/dev/null
exec "$here/build/release/driver/kxpi"
