#!/usr/bin/env bash
# Installs what the build needs and is missing (Debian 12), then configures and builds
# the given preset (default: release): every target, or only the targets named after it.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
targets=("${@:2}")

# libfltk1.3-dev gives korvwin its windows (without it the kit is headless only); xvfb runs
# korvwin's windowed end-to-end test without a desktop. EGL with Mesa's software renderer,
# GLU give the kit its OpenGL views; FreeType with the DejaVu faces its scalable and 3-D text.
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libjpeg-dev ccache
          libfltk1.3-dev xvfb
          libegl-dev libgl-dev libglu1-mesa-dev libegl-mesa0 libgl1-mesa-dri libfreetype-dev fonts-dejavu-core fonts-dejavu-extra)
# Independent readers of the kit's hard copies in its tests: Ghostscript for PostScript,
# rsvg-convert for SVG, ezdxf for DXF, PIL and numpy for the rasters (Debian's python3);
# contourpy makes the committed contour oracle (tools/contour_oracle.py).
packages+=(ghostscript librsvg2-bin python3-ezdxf python3-pil python3-numpy python3-contourpy)
# xdotool gives the kit's FLTK tests real X input (clicks and keys) under Xvfb.
packages+=(xdotool)
# openbox manages the windows of the kit's FLTK session under Xvfb, as a user's desktop does.
packages+=(openbox)
# Universal Ctags gives tools/long_functions.py the extents of the product's functions.
packages+=(universal-ctags)
# gemmi, an independent CIF parser, reads back every CIF the suite writes in its tests.
packages+=(python3-gemmi)
# The fuzz drivers need clang and libFuzzer (with its sanitizer run times) and python3
# for their seed corpora; the other presets build with g++ alone.
if [ "$preset" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev python3)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

if command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  ccache --max-size=5G >/dev/null 2>&1 || true
fi

cmake --preset "$preset" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build --preset "$preset" --target "${targets[@]}"
else
  cmake --build --preset "$preset"
fi
