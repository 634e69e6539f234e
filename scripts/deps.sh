#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  # The linker of every build (RC_LLD): the test and fuzz programs link every library whole.
  lld
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libgl-dev libgl1-mesa-dri libglx-mesa0 libx11-dev libxxf86vm-dev
  # The drawing tests' X server (scripts/xserver.sh).
  xvfb xauth
  # The 8x13 bitmap font the engine embeds as its built-in font; a test checks that the
  # embedded font is what tools/fontgen makes of it.
  xfonts-base
  # The layer check (scripts/check_layers.py) and its test.
  python3
  # The test and fuzz build (scripts/test_build.sh): clang, libFuzzer and the sanitizer runtimes
  # live in libclang-rt-14-dev, llvm brings llvm-symbolizer for readable reports.
  clang libclang-rt-14-dev llvm
  # The Olf font writer (tools/olfgen) converts a free outline font through FreeType; the font
  # engine's tests and benchmark compare against FreeType. Neither is linked into the game.
  libfreetype-dev fonts-dejavu-core
  # The outline fonts of the game's data (tools/olfgen --game) are converted from VL Gothic.
  fonts-vlgothic
  # The network tests: a Python HTTP server, network namespaces with veth pairs, and OpenSSL's
  # libcrypto for the fake servers and the cipher checks (never linked into the game).
  libssl-dev iproute2
  # The test-menu walk presses keys in the game's window through XTest; when the game does not
  # end, gdb prints where each of its threads waits.
  xdotool gdb
  # The sound kit's output: ALSA's library and its configuration (alsa.conf defines the null
  # and file devices the sound tests write to; no sound card is needed).
  libasound2-dev libasound2 libasound2-data
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
