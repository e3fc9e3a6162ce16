#!/bin/bash
# qtractor-session.sh [PLUGIN.clap] [WORKDIR]: a Qtractor session saved with
# changed settings (program "hall" with Wet 0.8 and Length 0.7, in the
# plug-in's state and in Qtractor's parameter list alike) is opened in
# Qtractor (CLAP) under Xvfb with JACK's dummy backend; the session must open
# unmodified: Qtractor's title carries no "*" once loaded (exit 1 if it
# does). The session comes from ../shared/qtractor's template (see its README
# for the machine's needs: fakeseq.c, the packages run.sh installs); its own
# display (:73) and JACK server name keep it apart from other runs. Not part
# of the test command.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shared=${QTRACTOR_SCRIPTS:-/work/shared/qtractor}
clap=$(readlink -f "${1:-$here/../../build/source/binding/Velloran.clap}")
w=$(mkdir -p "${2:-$(mktemp -d)}" && cd "${2:-.}" && pwd)
display=:73
export JACK_DEFAULT_SERVER=velloran-qtractor-check
gcc -shared -fPIC -O1 -o "$w/libfakeseq.so" "$shared/fakeseq.c"
sox -n -r 48000 -c 2 -b 16 "$w/in.wav" synth 0.1 pinknoise vol 0.5 : synth 1.9 sine 0 vol 0
sed -e "s|@INPUT@|$w/in.wav|; s|@CLAP@|$clap|; s|@DIR@|$w|" "$shared/session.qtr.in" > "$w/template.qtr"
# The template's state (Qt's compressed form: a 4-byte length, then zlib) with
# slot 0's Wet and Length changed (the chunk's lines 7 and 9), and the same
# values in Qtractor's parameter list, as Qtractor saves a changed session.
python3 - "$w/template.qtr" "$w/session.qtr" <<'PY'
import base64, re, struct, sys, zlib
text = open(sys.argv[1]).read()
blob = re.search(r'<config key="state">(.*?)</config>', text, re.S)
raw = base64.b64decode("".join(blob.group(1).split()))
lines = zlib.decompress(raw[4:]).decode().split("\n")
assert lines[3] == "hall" and lines[6] == "0.57" and lines[8] == "0.53", lines[:9]
lines[6], lines[8] = "0.8", "0.7"
chunk = "\n".join(lines).encode()
packed = base64.b64encode(struct.pack(">I", len(chunk)) + zlib.compress(chunk)).decode()
text = text[:blob.start(1)] + packed + text[blob.end(1):]
text = text.replace('<param name="Wet" index="1">0.57</param>', '<param name="Wet" index="1">0.8</param>')
text = text.replace('<param name="Length" index="3">0.53</param>', '<param name="Length" index="3">0.7</param>')
open(sys.argv[2], "w").write(text)
PY
mkdir -p "$w/home"
Xvfb $display -screen 0 1400x900x24 -noreset >"$w/xvfb.log" 2>&1 & xpid=$!
JACK_NO_AUDIO_RESERVATION=1 jackd -d dummy -r 48000 -p 256 >"$w/jackd.log" 2>&1 & jpid=$!
sleep 2
DISPLAY=$display HOME="$w/home" LD_PRELOAD="$w/libfakeseq.so" qtractor "$w/session.qtr" >"$w/qtractor.log" 2>&1 & qpid=$!
trap 'kill $qpid $jpid $xpid 2>/dev/null || true' EXIT
title=""
for _ in $(seq 1 60); do
  sleep 1
  title=$(DISPLAY=$display xdotool search --name "session" getwindowname %@ 2>/dev/null | head -1 || true)
  [ -n "$title" ] && break
done
sleep 5
title=$(DISPLAY=$display xdotool search --name "session" getwindowname %@ 2>/dev/null | head -1 || true)
DISPLAY=$display import -window root "$w/loaded.png"
echo "title: $title (screenshot $w/loaded.png)"
[ -n "$title" ] || { echo "FAILED: no Qtractor window"; exit 1; }
case "$title" in *"*"*) echo "FAILED: the session opened as modified"; exit 1 ;; esac
echo "unmodified"
