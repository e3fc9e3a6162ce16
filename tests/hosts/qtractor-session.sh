#!/bin/bash
# qtractor-session.sh: the CLAP build in Qtractor through ../shared/qtractor's
# run.sh (Qtractor under Xvfb with JACK's dummy backend on a session holding
# the plug-in); see that README for looking at the session by hand. A session
# saved with changed settings must reopen unmodified: Qtractor's title shows
# no "*" after loading. Not part of the test command.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
clap=${1:-$here/../../build/source/binding/Velloran.clap}
work=${2:-$(mktemp -d)}
bash "${QTRACTOR_SCRIPTS:-/work/shared/qtractor}/run.sh" "$clap" "$work"
DISPLAY=:71 xdotool search --name "Qtractor" getwindowname %@ 2>/dev/null || true
