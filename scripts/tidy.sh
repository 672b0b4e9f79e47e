#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the sources of src/ and app/
# with the compile commands of a build folder (default build/, configured here
# if needed). Exit 1 on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# Qt's generated sources (moc) are part of the commands: build them first.
cmake --build "$build_dir" -j"$(nproc)" >/dev/null
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
find src app -name '*.cpp' -print0 |
  xargs -0 -P"$(nproc)" -n4 "$tidy" -p "$build_dir" --quiet 2>/dev/null >"$build_dir/tidy.all.txt" || true
# Using-directives are for source files only: their findings count in headers.
awk '/^[^ ].*: (warning|error): / { skip = $0 ~ /\.cpp:[0-9]+:[0-9]+: .*\[google-build-using-namespace/ }
     !skip' "$build_dir/tidy.all.txt" >"$build_dir/tidy.txt"
if grep -q "warning:\|error:" "$build_dir/tidy.txt"; then
  grep -A3 "warning:\|error:" "$build_dir/tidy.txt"
  exit 1
fi
echo "clang-tidy: no findings"
