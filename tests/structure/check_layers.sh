#!/bin/sh
# check_layers.sh CORVANE_DIR: includes inside the library go one way, core <- features <- app:
# core includes neither features nor app, features do not include app, and a feature includes
# no other feature (what two features share lives in core).
set -eu
cd "$1"
bad=$(
  grep -rnE '#include "corvane/(features|app)/|#include "corvane/main_production\.h"' core || true
  grep -rnE '#include "corvane/(app/|main_production\.h)' features || true
  for feature in features/*/; do
    name=$(basename "$feature")
    grep -rnE '#include "corvane/features/' "$feature" |
      grep -vE "#include \"corvane/features/$name/" || true
  done
)
if [ -n "$bad" ]; then
  echo "includes against the layering (core <- features <- app):" >&2
  echo "$bad" >&2
  exit 1
fi
echo "layers of $(pwd): core <- features <- app"
