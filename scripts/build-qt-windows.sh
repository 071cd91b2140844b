#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a static Qt 6 (qtbase) for 64-bit Windows with MinGW-w64, once, into a
# cache folder outside the clone, and prints that folder's path on its last
# line of standard output.
#   scripts/build-qt-windows.sh
#   DOZOR_CACHE   cache root (default: $HOME/.cache/dozor)
#   DOZOR_JOBS    parallel build jobs (default: 2)
#
# The source is Debian's own qt6-base source package, of the same version as
# the installed host Qt (its moc, rcc and uic run during the build). It is
# fetched with apt's own source download, through a private source list made
# from this machine's Debian sources and a private lists folder, so the
# machine's apt configuration is left as it was. apt checks the downloaded
# files against the signed source index; dpkg-source -x checks them against
# the .dsc's checksums and applies Debian's patches.
#
# The folder is reused when its stamp file is there; the stamp is written
# only after the install finished, so a broken or interrupted build is built
# again (an interrupted build tree is resumed).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${DOZOR_JOBS:-2}"
cache="${DOZOR_CACHE:-$HOME/.cache/dozor}"

say() { echo "build-qt-windows: $*" >&2; }
clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

srcver="$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null || true)"
if [[ -z "$srcver" ]]; then
  say "qt6-base-dev is not installed (scripts/install-deps.sh test)"
  exit 1
fi
upver="${srcver%%+*}"   # 6.4.2+dfsg-10 -> 6.4.2
upver="${upver%%-*}"

# What the window does not use is left out; Widgets, Gui, Core, the windows
# platform plugin and Qt Test stay. The bundled third-party libraries are used
# because the MinGW sysroot has none of them. The Debian source has no tablet
# header, so tablet events go.
qt_options=(
  -release -static -xplatform win32-g++
  -qt-host-path /usr
  -nomake tests -nomake examples
  -no-opengl -no-dbus -no-feature-vulkan
  -no-feature-sql -no-feature-network -no-feature-printsupport
  -no-feature-xml -no-feature-concurrent
  -no-feature-tabletevent
  -qt-zlib -qt-libpng -no-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype
  -qt-doubleconversion
)
options_hash="$(printf '%s\n' "$srcver" "${qt_options[@]}" | sha256sum | cut -c1-12)"

prefix="$cache/qt6-$upver-mingw64-static"
stamp="$prefix/.dozor-complete"
work="$cache/qt6-$upver-mingw64-work"
srcdir="$work/qtbase-$srcver"

# The licence texts that go with a program linking this Qt statically:
# Qt's LGPL-3.0 (with the GPL-3.0 it builds on), the notices and licence
# texts of the bundled libraries that Core, Gui, Widgets, Test and the
# Windows plugins compile in, and Debian's copyright file of the source.
write_licences() {
  local out="$prefix/licenses"
  rm -rf "$out"
  mkdir -p "$out"
  cp "$srcdir/LICENSES/LGPL-3.0-only.txt" "$srcdir/LICENSES/GPL-3.0-only.txt" "$out/"
  cp "$srcdir/debian/copyright" "$out/qt-debian-copyright.txt"
  python3 - "$srcdir" "$out/qt-third-party-notices.txt" <<'PY'
import json, os, sys
src, out = sys.argv[1], sys.argv[2]
folders = ["src/3rdparty/" + name for name in (
    "blake2", "double-conversion", "easing", "freetype", "harfbuzz-ng", "icc", "libpng", "md4c",
    "pcre2", "rfc6234", "sha3", "tinycbor", "zlib")]
folders += ["src/corelib/kernel", "src/corelib/text", "src/corelib/tools", "src/gui/painting", "src/gui/text"]
with open(out, "w", encoding="utf-8") as f:
    f.write("Third-party code inside Qt " + os.path.basename(src).split("-", 1)[1] +
            " as linked into dozor.exe (from each folder's qt_attribution.json)\n")
    for folder in folders:
        with open(os.path.join(src, folder, "qt_attribution.json"), encoding="utf-8") as a:
            entries = json.loads(a.read(), strict=False)
        for e in entries if isinstance(entries, list) else [entries]:
            f.write("\n" + "=" * 78 + "\n")
            for key in ("Name", "Version", "License", "Copyright"):
                if e.get(key):
                    f.write(f"{key}: {e[key]}\n")
            if e.get("LicenseFile"):
                path = os.path.join(src, folder, e.get("Path", ""), e["LicenseFile"])
                if not os.path.isfile(path):
                    path = os.path.join(src, folder, e["LicenseFile"])
                f.write("\n" + open(path, encoding="utf-8", errors="replace").read())
PY
}

# One build at a time: a second run waits for the first and then reuses it.
mkdir -p "$cache"
exec 9>"$work.lock"
flock 9

if [[ -f "$stamp" && "$(cat "$stamp")" == "$srcver $options_hash" ]]; then
  [[ -f "$prefix/licenses/LGPL-3.0-only.txt" ]] || write_licences
  say "reusing $prefix"
  echo "$prefix"
  exit 0
fi

mkdir -p "$work"
start=$SECONDS

# --- The source package ------------------------------------------------------
if [[ ! -f "$srcdir/.dozor-unpacked" ]]; then
  aptdir="$work/apt"
  rm -rf "$aptdir" "$srcdir"
  mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial" "$work/download"
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  # The machine's own Debian sources (deb822 and one-line files), as deb-src
  # lines. Only the suites of this release are taken.
  list="$aptdir/sources.list"
  : > "$list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] || continue
    sed -nE "s/^[[:space:]]*deb[[:space:]]+(.*[[:space:]]$codename(-[a-z]+)?[[:space:]].*)$/deb-src \1/p" "$f" >> "$list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    awk -v codename="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" && suites != "") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) {
            if (s[j] !~ ("^" codename "(-[a-z]+)?$")) continue
            opt = signed != "" ? "[signed-by=" signed "] " : ""
            print "deb-src " opt u[i] " " s[j] " " comps
          }
        }
        types = uris = suites = comps = signed = enabled = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
        if (key == "types") types = $0; else if (key == "uris") uris = $0
        else if (key == "suites") suites = $0; else if (key == "components") comps = $0
        else if (key == "signed-by") signed = $0; else if (key == "enabled") enabled = tolower($0) }
      END { flush() }' "$f" >> "$list"
  done
  if [[ ! -s "$list" ]]; then
    say "no Debian '$codename' sources found in /etc/apt"
    exit 1
  fi
  apt_private=(-o "Dir::Etc::sourcelist=$list" -o Dir::Etc::sourceparts=-
               -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache"
               -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
               -o APT::Sandbox::User=root)
  say "fetching qt6-base $srcver (private source list: $(wc -l < "$list") entries)"
  apt-get -q "${apt_private[@]}" update >&2
  (cd "$work/download" && rm -f qt6-base_* &&
     apt-get -q "${apt_private[@]}" source --download-only "qt6-base=$srcver" >&2)
  dsc="$(ls "$work"/download/qt6-base_*.dsc)"
  # dpkg-source checks every file against the .dsc's checksums and applies
  # Debian's patch series, as it does when Debian builds the package.
  dpkg-source --require-strong-checksums -x "$dsc" "$srcdir" >&2
  touch "$srcdir/.dozor-unpacked"
fi
fetched=$SECONDS

# --- Configure and build -----------------------------------------------------
build="$work/build"
if [[ ! -f "$build/.dozor-configured" || "$(cat "$build/.dozor-configured")" != "$options_hash" ]]; then
  rm -rf "$build" "$prefix"
  mkdir -p "$build"
  say "configuring into $prefix"
  # The project's MinGW toolchain (posix-threads compilers, MinGW sysroot);
  # DOZOR_WINE=OFF keeps Wine out of Qt's own build.
  (cd "$build" && "$srcdir/configure" -prefix "$prefix" "${qt_options[@]}" -- \
     -G Ninja \
     -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" -DDOZOR_WINE=OFF \
     -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >&2
  echo "$options_hash" > "$build/.dozor-configured"
fi
configured=$SECONDS
say "building with $jobs jobs"
cmake --build "$build" --parallel "$jobs" >&2
built=$SECONDS
cmake --install "$build" >&2
write_licences
echo "$srcver $options_hash" > "$stamp"
say "source $(clock $((fetched - start))), configure $(clock $((configured - fetched))), build $(clock $((built - configured))), total $(clock $((SECONDS - start)))"
times >"$work/times" # in this shell: the CPU time of the commands it ran
say "CPU time (user, system): $(tail -n 1 "$work/times")"
say "done: $prefix ($(du -sh "$prefix" | cut -f1))"
# The build tree is large and no longer needed.
rm -rf "$build"
echo "$prefix"
