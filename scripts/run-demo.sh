#!/usr/bin/env bash
# Installs what is needed, builds VUNO and renders the built-in drum pattern through it:
# demo/input.wav and demo/output.wav (Attack +9 dB, Sustain -6 dB).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
build/default/host/vuno-host demo "${1:-demo}"
