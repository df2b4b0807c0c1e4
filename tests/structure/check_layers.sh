#!/bin/sh
# check_layers.sh SOURCE_DIR: includes go one way.
# - Inside the library, core <- features <- app: core includes neither features nor app,
#   features do not include app, and a feature includes no other feature (what two features
#   share lives in core).
# - The lower layers (foundation, engine, platform, sdk) include nothing of the library or the
#   host.
# - The host reaches the library only through its public entry header.
set -eu
cd "$1"
bad=$(
  cd corvane
  grep -rnE '#include "corvane/(features|app)/|#include "corvane/main_production\.h"' core || true
  grep -rnE '#include "corvane/(app/|main_production\.h)' features || true
  for feature in features/*/; do
    name=$(basename "$feature")
    grep -rnE '#include "corvane/features/' "$feature" |
      grep -vE "#include \"corvane/features/$name/" || true
  done
)
lower=$(grep -rnE '#include [<"](corvane|tarvolt)/' foundation engine platform sdk || true)
host=$(grep -rnE '#include [<"]corvane/' tarvolt | grep -vE '#include "corvane/main_production\.h"' || true)
if [ -n "$bad" ]; then
  echo "includes against the layering (core <- features <- app):" >&2
  echo "$bad" >&2
fi
if [ -n "$lower" ]; then
  echo "foundation, engine, platform and sdk include nothing of corvane or tarvolt:" >&2
  echo "$lower" >&2
fi
if [ -n "$host" ]; then
  echo "the host includes only the library's entry header (corvane/main_production.h):" >&2
  echo "$host" >&2
fi
[ -z "$bad$lower$host" ] || exit 1
echo "layers of $(pwd): foundation, engine, platform, sdk <- corvane (core <- features <- app)" \
  "<- tarvolt (through corvane/main_production.h)"
