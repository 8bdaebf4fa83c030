#!/usr/bin/env bash
# Installs the Debian packages VUNO needs to build, test and run (as root or through sudo).
set -euo pipefail

packages=(
  # the module and vuno-host
  build-essential cmake ninja-build pkg-config
  libcli11-dev libsndfile1-dev dpf-source libstb-dev
  libgl-dev libopengl-dev libx11-dev libgl1-mesa-dri libglx-mesa0
  # the tests and the benchmark (BUILD_TESTING), the chunk fuzzer, the editor tests' display,
  # the format check
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev libxtst-dev xvfb clang-format
  # the artwork tool (tools/artwork/)
  zlib1g-dev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300 update -q
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y -q "${missing[@]}"
