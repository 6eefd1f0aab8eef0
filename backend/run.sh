#!/usr/bin/env bash
# Developer's convenience: builds the engine when needed and runs it from its
# sources, passing every argument through (--hote, --port, --parent-pid).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
if [[ ! -f "$racine/build/build.ninja" ]]; then
  cmake -S "$racine" -B "$racine/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$racine/build" --target quillax-backend >&2
exec "$racine/build/backend/quillax-backend" "$@"
