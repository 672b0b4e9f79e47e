#!/usr/bin/env bash
# Installs what is missing, builds the two programs (the window, the batch
# tool and its graph module; not the tests and benchmarks), and starts the
# window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD_TARGETS="fourier-approx fourier-batch fourier-batch-graphs" scripts/build.sh
exec build/app/window/fourier-approx
