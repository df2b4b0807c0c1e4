#!/bin/sh
# check_co_await.sh SOURCE_DIR: every co_await awaits something named. g++ 12 mishandles a
# temporary that lives across the suspension of a co_await expression, so a task is named
# before it is awaited: `auto t = f(); co_await std::move(t);` (or `co_await t;`, or
# `co_await *done;` on a named completion), never `co_await f();`.
set -eu
cd "$1"

# The co_awaits of grep's lines that await anything but NAME, std::move(NAME) or *NAME (one
# followed by none of ( . -> [ :: < {). Text in string literals and comments is not code, and
# `operator co_await` declares one.
unnamed() {
  sed -E 's/"([^"\\]|\\.)*"/""/g; s|//.*||; s|/\*.*\*/||g; s/operator co_await//g' |
    sed -E 's/co_await[[:space:]]+(std::move\([A-Za-z_][A-Za-z0-9_]*\)|\*?[A-Za-z_][A-Za-z0-9_]*)([^A-Za-z0-9_(.<{:[-]|$)/awaited\2/g' |
    grep -E '\bco_await\b' || true
}

# The filter itself must tell the forms apart, or an empty answer below would mean nothing.
sample='a: co_await std::move(t); co_await t; co_await *done; x = (co_await t).y; // co_await f();'
if [ -n "$(echo "$sample" | unnamed)" ] || [ -z "$(echo 'a: co_await f();' | unnamed)" ]; then
  echo "check_co_await.sh: its filter is broken" >&2
  exit 2
fi

bad=$(grep -rnE '\bco_await\b' --include='*.cpp' --include='*.h' \
  corvane engine foundation platform sdk tarvolt tests bench tools | unnamed)
if [ -n "$bad" ]; then
  echo "co_await of an unnamed task or awaiter; name it first (auto t = f(); co_await std::move(t);):" >&2
  echo "$bad" >&2
  exit 1
fi
echo "every co_await under $(pwd) awaits a named task or awaiter"
