#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Synthesizes the three background tunes into data/: scorpions.mp3 (matches),
# roxette.mp3 (keys) and kiss.mp3 (flags). Needs sox and lame: apt-get install sox lame
set -euo pipefail
out=${1:-"$(cd "$(dirname "$0")/.." && pwd)/data"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=22050

# render FILE BPM VOICE NOTE/LENGTH...: LENGTH in eighths, R is a rest; VOICE is a sox synth type.
render() {
    local file=$1 bpm=$2 voice=$3 i=0 parts=()
    shift 3
    local eighth
    eighth=$(echo "scale=4; 30 / $bpm" | bc)
    for item in "$@"; do
        local note=${item%/*} length=${item#*/} seconds part
        seconds=$(echo "scale=4; $eighth * $length" | bc)
        part="$work/$(basename "$file").$(printf %04d $i).wav"
        if [ "$note" = R ]; then
            sox -n -r $rate -c 1 "$part" trim 0 "$seconds"
        else
            sox -n -r $rate -c 1 "$part" synth "$seconds" "$voice" "$note" fade q 0.01 "$seconds" 0.08
        fi
        parts+=("$part")
        i=$((i + 1))
    done
    sox "${parts[@]}" "$file"
}

# repeat N WORDS...: the words N times over.
repeat() {
    local n=$1
    shift
    for _ in $(seq "$n"); do printf '%s ' "$@"; done
}

# The melodies are the project's own, each written for this game.
# Matches: a slow whistled tune in A minor over a soft bass.
render "$work/m1.wav" 84 sine $(repeat 2 \
    A5/2 C6/2 E6/1 D6/1 C6/4 B5/2 D6/2 C6/1 B5/1 G5/4 \
    F5/2 A5/2 C6/1 B5/1 A5/4 G5/2 B5/2 C6/2 A5/4 R/2) \
    A5/2 C6/2 E6/1 D6/1 C6/4 B5/2 G5/2 B5/2 A5/8
render "$work/m2.wav" 84 triangle $(repeat 5 A2/4 E3/4 F2/4 C3/4 D2/4 A2/4 E2/4 B2/4)
sox -m -v 0.6 "$work/m1.wav" -v 0.35 "$work/m2.wav" "$work/matches.wav" trim 0 30 tremolo 5 20 reverb 40 fade t 0 30 2

# Keys: a bright pop tune in C major, plucked, with a bouncing bass.
render "$work/k1.wav" 126 pluck $(repeat 3 \
    C5/1 E5/1 G5/2 F5/1 E5/1 F5/2 A5/1 G5/1 E5/2 C5/2 D5/2 \
    E5/1 D5/1 C5/2 A4/1 C5/1 D5/2 E5/1 G5/1 F5/2 D5/4) C5/8
render "$work/k2.wav" 126 pluck $(repeat 10 C3/1 C4/1 G2/1 G3/1 A2/1 A3/1 F2/1 F3/1)
sox -m -v 0.7 "$work/k1.wav" -v 0.4 "$work/k2.wav" "$work/keys.wav" trim 0 30 reverb 20 fade t 0 30 2

# Flags: a marching rock riff in E minor, square lead over a driving bass.
render "$work/f1.wav" 144 square $(repeat 4 \
    E4/1 G4/1 E4/1 D4/1 E4/2 G4/1 A4/1 B4/2 A4/2 G4/2 D4/2 \
    B4/1 B4/1 A4/1 G4/1 A4/2 B4/1 D5/1 E5/2 D5/1 B4/1 A4/2 E4/2) E4/8
render "$work/f2.wav" 144 sawtooth $(repeat 16 E2/1 E2/1 E3/1 E2/1 G2/1 E2/1 D2/1 D3/1)
sox -m -v 0.25 "$work/f1.wav" -v 0.3 "$work/f2.wav" "$work/flags.wav" trim 0 28 overdrive 6 reverb 15 fade t 0 28 2

for pair in matches:scorpions keys:roxette flags:kiss; do
    lame --quiet -m m -b 48 --resample 22.05 "$work/${pair%%:*}.wav" "$out/${pair##*:}.mp3"
done
echo "written to $out"
