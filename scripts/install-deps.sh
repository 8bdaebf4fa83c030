#!/usr/bin/env bash
# Installs the Debian packages VUNO needs to build, test and run (as root or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libsndfile1-dev zlib1g-dev
  dpf-source libstb-dev fonts-roboto-unhinted
  libgl-dev libx11-dev libxext-dev libxtst-dev libegl-dev libgl1-mesa-dri libglx-mesa0
  xvfb xauth xdotool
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
