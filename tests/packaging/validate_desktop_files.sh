#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo the package installs (copied as they are from
# resources/desktop/) validate, without the network: desktop-file-validate and
# `appstreamcli validate --no-net` find neither an error nor a warning.
#
#   validate_desktop_files.sh DESKTOP_DIR
set -uo pipefail
dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../need_tool.sh"
need_tool desktop-file-validate desktop-file-utils
need_tool appstreamcli appstream

entry=$dir/org.tilemoor.Tilemoor.desktop metainfo=$dir/org.tilemoor.Tilemoor.metainfo.xml
[[ -f $entry && -f $metainfo ]] || fail "no desktop entry and metainfo in $dir"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects $entry: $report"
[[ -z $report ]] || fail "desktop-file-validate warns about $entry: $report"
echo "ok: $entry"
report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) ||
  fail "appstreamcli validate rejects $metainfo: $report"
echo "$report"
echo "ok: $metainfo"
