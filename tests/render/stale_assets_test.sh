#!/usr/bin/env bash
# scripts/check-assets on a copy of the assets: it passes as committed, and fails once a
# script or the shared module changes, a model is missing, or a model no script made appears.
set -euo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets"
cp -r "$repo/assets/models" "$work/assets/"
check() { "$repo/scripts/check-assets" "$work" >/dev/null; }
fail() { echo "stale_assets_test: $1"; exit 1; }

check || fail "the committed assets do not pass"
echo "# changed" >>"$work/assets/models/src/items.py"
! check || fail "a changed script passed"
cp "$repo/assets/models/src/items.py" "$work/assets/models/src/items.py"
echo "# changed" >>"$work/assets/models/src/lowpoly.py"
! check || fail "a changed shared module passed"
cp "$repo/assets/models/src/lowpoly.py" "$work/assets/models/src/lowpoly.py"
check || fail "the restored copy does not pass"
rm "$work/assets/models/truck.glb"
! check || fail "a missing model passed"
cp "$repo/assets/models/truck.glb" "$work/assets/models/"
cp "$work/assets/models/truck.glb" "$work/assets/models/extra.glb"
! check || fail "a model no script made passed"
echo "stale_assets_test: the check catches every stale case"
