#!/usr/bin/env bash
# scripts/check-layers on a small tree of its own: every row of its table gets a file under the row's
# prefix, with the includes listed below, one to a line. An include marked "!" must be named as not
# allowed, one marked "+" must pass. Every row of the script's table needs at least one line here, so
# that a new row comes with its fixture line and a rule dropped from a row is noticed.
# Usage: test_check_layers.sh PATH-OF-check-layers
set -euo pipefail
script=${1:?usage: test_check_layers.sh PATH-OF-check-layers}

# row prefix            verdict  include
fixture='
platform/               !  "platform/qt/Gl.h"
platform/               !  "kelo/engine/Matrix.h"
platform/               !  <QString>
platform/               !  <GL/gl.h>
platform/               !  <thread>
platform/               +  "platform/Error.h"
platform/qt/            !  "formats/Copies.h"
platform/qt/            +  <QWidget>
platform/qt/            +  <GL/gl.h>
formats/                !  "platform/qt/Gl.h"
formats/                !  "quarn/DBase.h"
formats/                !  <QtCore/QString>
formats/                +  "platform/Error.h"
kelo/core/              !  "kelo/engine/Analysis.h"
kelo/core/              !  "kelo/elements/Member.h"
kelo/core/              !  "platform/qt/Gl.h"
kelo/core/              !  <mutex>
kelo/core/              +  "kelo/parallel/Threads.h"
kelo/core/              +  "formats/Copies.h"
kelo/parallel/          !  "kelo/engine/Analysis.h"
kelo/parallel/          !  "kelo/core/Matrix.h"
kelo/parallel/          !  <QString>
kelo/parallel/          +  <thread>
kelo/parallel/          +  <condition_variable>
kelo/elements/          !  "kelo/engine/AssemblyOverlap.h"
kelo/elements/          !  "kelo/app/Main.h"
kelo/elements/          !  <future>
kelo/elements/          +  "kelo/core/Matrix.h"
kelo/engine/            !  <mutex>
kelo/engine/            !  "kelo/app/Main.h"
kelo/engine/            !  "pradel/doc/Doc.h"
kelo/engine/            !  <qopengl.h>
kelo/engine/            +  "kelo/elements/Member.h"
kelo/engine/            +  "kelo/parallel/Threads.h"
kelo/app/               !  <GL/gl.h>
kelo/app/               !  <thread>
kelo/app/               !  "vesu/Reader.h"
kelo/app/               +  <QCoreApplication>
framework/              !  "pradel/doc/Doc.h"
framework/              !  <EGL/egl.h>
framework/              +  <QWidget>
framework/LayoutCore.   !  "framework/TabView.h"
framework/LayoutCore.   !  <QWidget>
framework/LayoutCore.   +  "framework/TabLayout.h"
framework/TabLayout.    !  "framework/TabView.h"
framework/TabLayout.    !  <QWidget>
pradel/doc/             !  "pradel/mesh/Mesh.h"
pradel/doc/             !  "platform/qt/Gl.h"
pradel/doc/             !  <QString>
pradel/mesh/            !  "pradel/views/Other.h"
pradel/mesh/            !  "platform/qt/Gl.h"
pradel/mesh/            +  "pradel/views/EstViewState.h"
pradel/analysis/        !  "pradel/views/Other.h"
pradel/analysis/        !  "platform/qt/Gl.h"
pradel/analysis/        !  "kelo/engine/Matrix.h"
pradel/analysis/        !  <QString>
pradel/analysis/        +  "formats/Copies.h"
pradel/views/           !  "pradel/app/Main.h"
pradel/views/           !  "vesu/Reader.h"
pradel/views/           +  <GL/gl.h>
pradel/dialogs/         !  "platform/qt/Gl.h"
pradel/dialogs/         !  "pradel/app/Main.h"
pradel/dialogs/         !  <GL/gl.h>
pradel/dialogs/         +  "platform/qt/Ddx.h"
pradel/dialogs/         +  "platform/qt/Dialogs.h"
pradel/app/             !  "vesu/Reader.h"
pradel/app/             +  "framework/TabView.h"
quarn/                  !  "platform/qt/Gl.h"
quarn/                  !  "vint/Ogl.h"
quarn/                  !  <QString>
vint/                   !  "platform/Error.h"
vint/                   !  <QString>
vint/                   +  <GL/gl.h>
vesu/                   !  "pradel/doc/Doc.h"
vesu/                   !  "kelo/engine/Matrix.h"
vesu/                   +  "vint/Ogl.h"
tests/                  +  "pradel/app/Main.h"
tests/                  +  <GL/gl.h>
tests/                  +  <mutex>
bench/                  +  "kelo/app/Main.h"
'

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/root"
# Not inside a git work tree, so the script lists the files on disk.
export GIT_CEILING_DIRECTORIES=$tree

# The rows of the script's table: their prefixes, in order.
rows=$(sed -n "/^rules='/,/^'/p" "$script" | sed '1d;$d' | awk -F'|' 'NF >= 3 { gsub(/[ \t]/, "", $1); print $1 }')
[ -n "$rows" ] || { echo "FAIL: no rule table found in $script"; exit 1; }

status=0
fail() { echo "FAIL: $*"; status=1; }

for row in $rows; do
  [[ $fixture == *$'\n'"$row "* ]] || fail "row \"$row\" of check-layers has no fixture line here"
done

declare -A lines
expect=()
while read -r row verdict include; do
  [ -n "$row" ] || continue
  # A folder row gets probe.cpp inside it, a file-name row ("framework/LayoutCore.") the extension.
  case "$row" in */) file="${row}probe.cpp" ;; *) file="${row}cpp" ;; esac
  [ -n "${lines[$file]:-}" ] || mkdir -p "$tree/root/${file%/*}"
  echo "#include $include" >>"$tree/root/$file"
  lines[$file]=$((${lines[$file]:-0} + 1))
  expect+=("$verdict $file:${lines[$file]}: includes $include")
done <<<"$fixture"
# A folder no row covers.
mkdir -p "$tree/root/stray"
echo '#include <vector>' >"$tree/root/stray/probe.cpp"

rc=0
out=$(bash "$script" "$tree/root" 2>&1) || rc=$?
[ "$rc" -ne 0 ] || fail "check-layers passed a tree with forbidden includes"
for e in "${expect[@]}"; do
  verdict=${e%% *}
  text="check-layers: ${e#* }"
  if [ "$verdict" = "!" ]; then
    [[ $out == *"$text:"* ]] || fail "not named: ${e#* }"
  else
    [[ $out != *"$text:"* ]] || fail "refused though allowed: ${e#* }"
  fi
done
[[ $out == *"check-layers: stray/probe.cpp: no layer rule covers this folder"* ]] ||
  fail "a file outside every row was not named"

if [ "$status" -ne 0 ]; then
  echo "--- check-layers said:"
  echo "$out"
fi
[ "$status" -eq 0 ] && echo "check-layers names every forbidden include of ${#expect[@]} fixture lines"
exit "$status"
