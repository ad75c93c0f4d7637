#!/usr/bin/env bash
# Makes the game's sounds from nothing but sox's synthesiser, and encodes them as Ogg Vorbis
# (oggenc), both in repeatable mode (sox -R, a fixed stream serial), so the same script makes
# the same files. Run by `make assets-sounds`; the .ogg files are committed, so no build needs sox.
#
# Every sound is mono at 22050 Hz: small for the browser, and the game's sounds have little
# above 8 kHz. Each is normalised to a peak of -3 dBFS and then set to its level against the
# others (quiet steps, a brighter sale, a gentle music bed); the encoder's overshoot stays well
# under -1 dBFS. MANIFEST records a hash of this script and of each file it made, so a test
# (assets.sounds_fresh) says when a committed sound is older than its recipe.
set -euo pipefail
cd "$(dirname "$0")"
for tool in sox oggenc sha256sum; do
  command -v "$tool" >/dev/null || { echo "make.sh: $tool is missing (apt-get install sox vorbis-tools)" >&2; exit 1; }
done

RATE=22050
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tone FILE SECONDS SYNTH-ARGS...: one synthesised voice.
tone() {
  local out=$1 seconds=$2
  shift 2
  sox -R -n -r $RATE -c 1 -b 16 "$work/$out" synth "$seconds" "$@"
}

# chord N FILE SECONDS SYNTH-ARGS...: N voices at once (one synth wave each), mixed to one.
chord() {
  local voices=$1 out=$2 seconds=$3
  shift 3
  sox -R -r $RATE -c "$voices" -n -r $RATE -c 1 -b 16 "$work/$out" synth "$seconds" "$@"
}

# finish NAME LEVEL_DB WAV: normalise, set the level, encode NAME.ogg.
finish() {
  local name=$1 level=$2 wav=$3
  sox -R "$wav" -r $RATE -c 1 -b 16 "$work/$name.final.wav" gain -n -3 gain "$level"
  oggenc -Q --serial 1 -q 1 -o "$name.ogg" "$work/$name.final.wav"
}

# pickup: a soft pop, a rising sine with a quick pluck on top; the game raises its pitch as
# the stack grows.
tone pop_body.wav 0.09 sine 420-760 fade q 0.003 0.09 0.07
tone pop_tip.wav 0.05 pluck 1175 fade q 0.001 0.05 0.04 gain -12
sox -R -m "$work/pop_body.wav" "$work/pop_tip.wav" "$work/pickup.wav" lowpass 4000
finish pickup -4 "$work/pickup.wav"

# handover: a lower, rounder drop into an input area.
tone drop.wav 0.14 sine 300-180 fade q 0.004 0.14 0.11
tone drop_knock.wav 0.06 pluck 220 fade q 0.001 0.06 0.05 gain -6
sox -R -m "$work/drop.wav" "$work/drop_knock.wav" "$work/handover.wav" lowpass 2500
finish handover -5 "$work/handover.wav"

# press: a heavy thump with a short metallic clank.
tone thump.wav 0.35 sine 90-40 fade q 0.002 0.35 0.3
tone thud.wav 0.2 brownnoise fade q 0.001 0.2 0.18 lowpass 300
tone clank.wav 0.18 pluck 1480 fade q 0.001 0.18 0.16 gain -10
sox -R -m "$work/thump.wav" "$work/thud.wav" "$work/clank.wav" "$work/press.wav"
finish press -5 "$work/press.wav"

# hum: a machine's low drone, two seconds that loop without a seam: every partial and the
# slow swell fit a whole number of cycles into the loop, and the loop is cut from the middle
# of a longer take, where the filter has settled.
chord 3 hum_take.wav 4 sine 110 sine 220 sine 330 remix - tremolo 2 20 lowpass 600
sox -R "$work/hum_take.wav" "$work/hum.wav" trim 2 2
finish hum -9 "$work/hum.wav"

# shelf: a small wooden knock as a shoe lands.
tone knock1.wav 0.12 pluck 330 fade q 0.001 0.12 0.1
tone knock2.wav 0.08 sine 660-440 fade q 0.001 0.08 0.07 gain -8
sox -R -m "$work/knock1.wav" "$work/knock2.wav" "$work/shelf.wav" lowpass 3000
finish shelf -6 "$work/shelf.wav"

# register: a sale at the desk, a drawer's click and a two-note bell ("ka-ching").
tone click.wav 0.03 whitenoise gain -10 fade q 0.001 0.03 0.025 highpass 2000
tone bell1.wav 0.5 sine 1319 fade q 0.002 0.5 0.46
chord 2 bell2.wav 0.6 sine 1760 sine 3520 remix - fade q 0.002 0.6 0.56
sox -R "$work/bell2.wav" "$work/bell2d.wav" pad 0.09
sox -R -m "$work/click.wav" "$work/bell1.wav" "$work/bell2d.wav" "$work/register.wav"
finish register -4 "$work/register.wav"

# collect: money collected, two quick bright coin notes.
tone coin1.wav 0.1 sine 1568 fade q 0.001 0.1 0.08
tone coin2.wav 0.3 sine 2093 fade q 0.001 0.3 0.27
sox -R "$work/coin2.wav" "$work/coin2d.wav" pad 0.07
sox -R -m "$work/coin1.wav" "$work/coin2d.wav" "$work/collect.wav"
finish collect -5 "$work/collect.wav"

# token: a light flick as a bill leaves the player.
tone token.wav 0.07 sine 900-1500 fade q 0.002 0.07 0.055 lowpass 3500
finish token -9 "$work/token.wav"

# unlock: a bright rising arpeggio (C E G C).
notes=()
delay=0
for f in 523 659 784 1047; do
  tone "arp$f.wav" 0.45 pluck $f fade q 0.001 0.45 0.4
  sox -R "$work/arp$f.wav" "$work/arp${f}d.wav" pad $delay
  notes+=("$work/arp${f}d.wav")
  delay=$(awk "BEGIN { print $delay + 0.08 }")
done
sox -R -m "${notes[@]}" "$work/unlock.wav" lowpass 6000 reverb 20
finish unlock -4 "$work/unlock.wav"

# horn: a truck's two-tone horn, two short honks.
chord 2 honk.wav 0.28 sawtooth 311 sawtooth 370 remix - fade q 0.02 0.28 0.06 lowpass 1400 lowpass 1400
sox -R "$work/honk.wav" "$work/honk2.wav" pad 0.36
sox -R -m "$work/honk.wav" "$work/honk2.wav" "$work/horn.wav"
finish horn -6 "$work/horn.wav"

# tap: the start button, a soft click upward.
tone tap.wav 0.08 sine 660-1320 fade q 0.002 0.08 0.06
finish tap -6 "$work/tap.wav"

# music: four bars at 100 beats a minute (C, A minor, F, G), a soft pad under a plucked
# arpeggio. Each bar is whole and fades to nothing at its end, so the loop's seam is like any
# bar line.
BAR=2.4
BEAT=0.6
bars=()
bar=0
for chord in "261.6 329.6 392.0" "220.0 261.6 329.6" "174.6 220.0 261.6" "196.0 246.9 293.7"; do
  read -r a b c <<<"$chord"
  chord 3 "pad$bar.wav" $BAR sine "$a" sine "$b" sine "$c" remix - fade h 0.4 $BAR 0.6 gain -10
  parts=("$work/pad$bar.wav")
  beat=0
  for f in "$a" "$b" "$c" "$b"; do
    hi=$(awk "BEGIN { print $f * 2 }")
    tone "n$bar$beat.wav" 0.55 pluck "$hi" fade q 0.002 0.55 0.5 gain -6
    sox -R "$work/n$bar$beat.wav" "$work/n$bar${beat}d.wav" pad "$(awk "BEGIN { print $beat * $BEAT }")"
    parts+=("$work/n$bar${beat}d.wav")
    beat=$((beat + 1))
  done
  sox -R -m "${parts[@]}" "$work/bar$bar.wav" trim 0 $BAR
  bars+=("$work/bar$bar.wav")
  bar=$((bar + 1))
done
sox -R "${bars[@]}" "$work/music.wav" lowpass 5000
finish music -8 "$work/music.wav"

{
  echo "# Made by make.sh: the script's hash, then each sound's. Checked by assets.sounds_fresh."
  echo "script $(sha256sum make.sh | cut -d' ' -f1)"
  for f in *.ogg; do echo "sound $(sha256sum "$f" | cut -d' ' -f1) $f"; done
} >MANIFEST
