#!/bin/sh
# check_exports.sh LIBRARY MAX: the shared library exports its entry point and at most MAX
# defined dynamic symbols, so its internals stay hidden.
set -eu
lib=$1
max=$2
count=$(nm -D --defined-only "$lib" | wc -l)
echo "$lib exports $count symbols (at most $max)"
if ! nm -D --defined-only "$lib" | grep -q ' T corvane_main$'; then
  echo "corvane_main is not exported" >&2
  exit 1
fi
if [ "$count" -gt "$max" ]; then
  echo "too many exported symbols; the biggest groups:" >&2
  nm -D --defined-only -C "$lib" | sed -E 's/^[0-9a-f]+ . //; s/(::[^:(<]+).*/\1/' | sort | uniq -c |
    sort -rn | head -20 >&2
  exit 1
fi
