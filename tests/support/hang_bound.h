#pragma once
// How long a test waits for what happens by itself (a reply, another thread, a repaint) before it
// counts as hung: far above any run on a loaded machine, so it only ever catches a hang.
constexpr int kHangBoundMs = 60000;
