#!/bin/sh
# Renders the mascot's reference pictures into a folder, for comparing two builds with
#   ixa_mascot_render --compare OLD_FOLDER --out NEW_FOLDER
# Every state at three times, every stage theme in both themes, every eye expression, the overlay
# form, brand badges and a small size.
# Usage: reference_set.sh path/to/ixa_mascot_render OUT_FOLDER
set -eu
render=$1
out=$2
mkdir -p "$out"
states="idle hiding peeking writing scan360 turbo360 reading coding sleeping searching
idea charging shield analyzing downloading listening thinking speaking warning success
soccer machupicchu amazonas butterfly music gardening stargazing meditating photography rain
halloween christmas newyear fiestaspatrias valentine birthday greeting celebrating alert shock"
for state in $states; do
  for ms in 1200 4700 7300; do
    "$render" --state "$state" --time-ms "$ms" --out "$out/state_${state}_$ms.png"
  done
done
for stage in auto holo_ring cosmos machupicchu amazonas halloween christmas festive; do
  "$render" --state idle --time-ms 2300 --stage "$stage" --out "$out/stage_${stage}_light.png"
  "$render" --state idle --time-ms 2300 --stage "$stage" --dark --out "$out/stage_${stage}_dark.png"
done
for eyes in auto calm focused worried dizzy error_x happy wink; do
  "$render" --state idle --time-ms 3100 --eyes "$eyes" --out "$out/eyes_$eyes.png"
done
for state in idle speaking thinking success; do
  "$render" --state "$state" --time-ms 1800 --compact --out "$out/compact_$state.png"
done
"$render" --state idle --time-ms 1800 --compact --speaking --out "$out/compact_speaking_overlay.png"
"$render" --state idle --time-ms 2600 --badges yape,plin,efectivo,bcp,bbva --out "$out/badges_idle.png"
"$render" --state success --time-ms 2600 --badges yape,bcp --out "$out/badges_success.png"
for state in idle halloween listening; do
  "$render" --state "$state" --time-ms 1500 --size 96 --dpr 1 --out "$out/small_$state.png"
  "$render" --state "$state" --time-ms 1500 --size 140 --dpr 1.5 --out "$out/small_${state}_dpr15.png"
done
