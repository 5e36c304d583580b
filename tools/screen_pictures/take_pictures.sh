#!/usr/bin/env bash
# Pictures of the screens that must fit a shop's window, light and dark, drawn offscreen by the
# tests that check them: the desktop's status icons, the receipt and the sale preview with a long
# word, the panel's export row, the share sheet, the mascot's own sheet, the pinned "Cobrar" tab,
# the login page with a refusal, the studio with a notice, the panel's title with a family emoji
# and the update offer's buttons.
# Usage: tools/screen_pictures/take_pictures.sh [BUILD_DIR] [OUT_DIR]   (the test suites built first)
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-/tmp/ixa_screen_pictures}")
mkdir -p "$out"
run() {
  local suite=$1 filter=$2
  QT_QPA_PLATFORM=offscreen IXA_SHOTS_DIR="$out" "$build/tests/test_$suite" --gtest_filter="$filter" --gtest_brief=1
}
run screen 'DesktopLayoutTest.RailAndHeaderIconsTakeTheirStatusColours:WindowFitTest.*'
run forms 'VoucherFlowTest.AWordWiderThanItsColumnBreaksAndKeepsEveryBoxOnThePanel:OperationsHubViewTest.ThePinnedTabShowsWholeBesideTheChevron'
run shell 'LoginScreenTest.ARefusalOnAShortWindowKeepsTheButtonInSight'
run team 'StudioNoticeTest.ASaveAtTheEndOfAFullStudioLeavesItsButtonInSightAboveTheNotice'
run update 'UpdateDialogTest.TheOffersButtonsShowTheirWholeTextAtEverySize'
ls "$out"
