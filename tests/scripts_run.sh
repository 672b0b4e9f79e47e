#!/usr/bin/env bash
# scripts/run.sh on a machine that has every package: no apt-get, and only the
# programs built; deps.sh installs exactly the packages that are missing.
# dpkg-query, apt-get, sudo, cmake and the window are stand-ins that log their
# arguments, in a copy of scripts/.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/scripts" "$tmp/"
mkdir -p "$tmp/bin" "$tmp/build/app/window"
log=$tmp/log
stub() {  # name, body
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$tmp/bin/$1"
  chmod +x "$tmp/bin/$1"
}
# Every package installed but those listed in $MISSING.
stub dpkg-query 'p=${@: -1}; for m in $MISSING; do [ "$m" = "$p" ] && exit 1; done; printf installed'
stub apt-get "echo \"apt-get \$*\" >>'$log'"
stub sudo '"$@"'
stub cmake "echo \"cmake \$*\" >>'$log'"
stub fourier-approx "echo window >>'$log'"
mv "$tmp/bin/fourier-approx" "$tmp/build/app/window/"
status=0
expect() {  # what, expected log
  local got
  got=$(cat "$log" 2>/dev/null || true)
  if [ "$got" != "$2" ]; then
    printf '%s:\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$got"
    status=1
  fi
  rm -f "$log"
}

MISSING="" PATH="$tmp/bin:$PATH" bash "$tmp/scripts/run.sh"
expect "run.sh, nothing missing" "cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j$(nproc) --target fourier-approx fourier-batch fourier-batch-graphs
window"

MISSING="libgtest-dev xauth" PATH="$tmp/bin:$PATH" bash "$tmp/scripts/deps.sh"
expect "deps.sh, two missing" "apt-get update -qq
apt-get install -y --no-install-recommends libgtest-dev xauth"

MISSING="" PATH="$tmp/bin:$PATH" BUILD_DIR=b bash "$tmp/scripts/build.sh" -DFA_WERROR=ON
expect "build.sh builds everything" "cmake -S . -B b -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFA_WERROR=ON
cmake --build b -j$(nproc)"
exit $status
