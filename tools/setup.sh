#!/usr/bin/env bash
# Installs what dbsetup needs on Debian 12 (apt-get, as root) and builds it in build/.
# Usage: tools/setup.sh [extra Debian packages...]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/ensure-packages.sh cmake ninja-build g++ pkg-config qt6-base-dev \
    fonts-dejavu-core fonts-dejavu-extra libgtest-dev "$@"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
