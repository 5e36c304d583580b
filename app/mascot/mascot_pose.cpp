/*
 * Turns one frame's fields into a body pose, with nearly all motion running on a single slowed
 * phase, 0.65 times the animation clock. The state's own motion is written into a builder first;
 * speech, the spring, a pending action, gaze and the tap shake are then laid over it. The state
 * step assigns its values while the overlays mostly multiply scales and add to angles, so swapping
 * them would lose the overlays. Nothing is kept between calls, so equal fields give an equal pose.
 */
#include "mascot/mascot_pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double pos(double v) { return std::max(v, 0.0); }

struct PoseBuilder {
  double a;
  Pose3D pose{};
  double eyeShiftX = 0;
  // Stays empty when the state leaves the eyes alone, and the blink then decides. A state that
  // sets it, such as music or speaking, does not blink.
  std::optional<double> eyeOpen{};

  double s(double k) const { return std::sin(k * a); }
  double c(double k) const { return std::cos(k * a); }
  // Stretches the body in the air and flattens it on landing, for a hop height r in 0..1, neutral
  // at r = 0.4. With p = 0.09 and q = 0.05, r = 0 gives sy 0.964 and sx 1.02, and r = 1 gives sy
  // 1.054 and sx 0.97. Depth is left as it was.
  void squash(double p, double q, double r) {
    pose.sy = 1 + p * (r - 0.4);
    pose.sx = 1 - q * (r - 0.4);
  }
};

// Each case writes just the fields its state moves; the rest keep the builder's starting values.
// Whole-number ratios between the frequencies keep a hop and its sway in step, as 4.5 and 2.25 do
// in celebrating.
void applyStatePose(PoseBuilder& b, const MascotPainterFields& f) {
  Pose3D& p = b.pose;
  switch (f.state) {
    case MascotState::idle: {
      const double T = b.s(0.85) + 0.45 * b.s(1.9);
      // A dead zone makes the glances occasional: L is 0 while T is within 0.55 of zero, then
      // starts at about 0.36 and follows T. Body turn and eye shift share L, so they look the same
      // way.
      const double L = std::abs(T) > 0.55 ? std::clamp(0.65 * T, -1.0, 1.0) : 0.0;
      p.ty = 0.028 * pos(b.s(2.2));
      p.rx = 0.025 * b.s(0.9);
      p.ry = 0.09 * L + 0.035 * b.s(0.55);
      p.rz = 0.028 * b.s(1.1);
      p.sx = p.sz = 1 + 0.015 * b.s(2.2);
      p.sy = 1 - 0.013 * b.s(2.2);
      b.eyeShiftX = 0.038 * L;
      break;
    }
    case MascotState::hiding:
      p.rz = 0.02 * b.s(1.2);
      p.sx = p.sz = 0.97 + 0.012 * b.s(1.8);
      p.sy = 1.03 - 0.01 * b.s(1.8);
      break;
    case MascotState::peeking:
      p.rz = 0.03 * b.s(1.4);
      b.eyeShiftX = 0.032 * b.s(2.4);
      break;
    case MascotState::writing:
      p.rx = 0.05;
      p.ry = -0.14;
      p.rz = 0.025 * b.s(3.5);
      b.eyeShiftX = 0.03 + 0.02 * b.s(5);
      break;
    case MascotState::scan360:
      p.ty = 0.06 + 0.025 * b.s(3);
      // Grows with the clock instead of swinging, so the turn goes on in one direction: a full
      // circle takes 2π / 2.2 of phase, about 4.4 seconds.
      p.ry = 2.2 * b.a;
      break;
    case MascotState::turbo360: {
      const double r = std::abs(b.s(3.6));
      p.ty = 0.24 * r;
      p.ry = 5.2 * b.a;
      b.squash(0.09, 0.05, r);
      break;
    }
    case MascotState::reading:
      p.rx = 0.08;
      p.rz = 0.025 * b.s(1.7);
      b.eyeShiftX = 0.045 * b.s(3.4);
      break;
    case MascotState::coding:
      p.ty = 0.015 * std::abs(b.s(12));
      p.rx = 0.06;
      b.eyeShiftX = 0.05 * b.s(6.5);
      break;
    case MascotState::sleeping:
      p.rx = 0.06 + 0.02 * b.s(1.3);
      p.rz = 0.04;
      p.sx = 1.02 + 0.018 * b.s(1.3);
      p.sy = 0.97 - 0.015 * b.s(1.3);
      b.eyeOpen = -0.65;
      break;
    case MascotState::searching:
      p.rx = 0.07;
      p.ry = 0.18 * b.s(2.1);
      break;
    case MascotState::charging: {
      const double r = pos(b.s(2.2));
      p.rx = 0.04 + 0.1 * r;
      p.rz = -0.04 * r;
      p.sx = 1 + 0.022 * b.s(4.4);
      p.sy = 1 - 0.018 * b.s(4.4);
      // Narrows the eyes near the peak of the strain: r = 0.45 leaves them at 1, r = 1 brings them
      // to about 0.26. Below the threshold the value stays empty and ordinary blinking continues.
      if (r > 0.45) b.eyeOpen = std::clamp(1 - 1.35 * (r - 0.45), 0.22, 1.0);
      break;
    }
    case MascotState::shield:
      p.ty = 0.03 + 0.015 * b.s(3);
      p.sx = 1.01;
      break;
    case MascotState::analyzing:
      p.ry = 0.12 * b.s(1.6);
      b.eyeShiftX = 0.04 * b.c(3.2);
      break;
    case MascotState::downloading:
      p.rx = -0.08;
      p.sy = 1 + 0.025 * b.s(3.5);
      p.sx = 1 - 0.018 * b.s(3.5);
      break;
    case MascotState::listening: {
      // The clamp keeps an out-of-range microphone level from tipping the body over. At level 1, v
      // is 0.08: the nod is 0.19, the sway reaches 0.09 and the height 1.032.
      const double v = std::clamp(0.08 * f.audioLevel, 0.0, 0.08);
      p.rx = 0.11 + v;
      p.rz = b.s(2.2) * (0.05 + 0.5 * v);
      p.sy = 1 + 0.4 * v;
      break;
    }
    case MascotState::thinking:
      p.rx = -0.1;
      p.rz = 0.07 * b.s(1.5);
      b.eyeShiftX = 0.03 * b.s(2);
      break;
    case MascotState::speaking: {
      // Two unrelated frequencies keep the talking from looking like a steady beat; the halves
      // keep r within -1..1, so the eyes open to 1.25 at most.
      const double r = 0.5 * b.s(9) + 0.5 * b.s(5.2);
      p.rz = 0.03 * b.s(2.4);
      p.sy = 1 + 0.038 * r;
      p.sx = 1 - 0.024 * r;
      b.eyeOpen = 1 + 0.25 * std::abs(r);
      break;
    }
    case MascotState::warning:
    case MascotState::alert:
      p.ty = 0.05 * std::abs(b.s(6));
      // The slow factor gates the fast shake into bursts: it is zero for half of its cycle, giving
      // about 1.6 seconds of shaking and then as long without.
      p.rz = 0.06 * b.s(18) * pos(b.s(3));
      break;
    case MascotState::success:
    case MascotState::greeting:
    case MascotState::celebrating: {
      const double r = std::abs(b.s(4.5));
      p.ty = 0.22 * r;
      p.ry = 0.24 * b.s(2.25);
      b.squash(0.1, 0.06, r);
      break;
    }
    case MascotState::soccer: {
      const double r = std::abs(b.s(4.2));
      p.ty = 0.19 * r;
      p.rx = 0.08 * b.c(4.2) - 0.06;
      p.rz = 0.11 * b.s(2.1);
      b.squash(0.08, 0.05, r);
      b.eyeShiftX = 0.045 * b.s(2.1);
      break;
    }
    case MascotState::machupicchu:
      p.ty = 0.05 + 0.025 * b.s(2);
      p.rx = -0.07;
      p.ry = 0.22 * b.s(0.9);
      b.eyeShiftX = 0.04 * b.s(1.8);
      break;
    case MascotState::amazonas:
      p.ty = 0.04 + 0.035 * b.s(2.6);
      p.rx = 0.045 * b.c(2.6);
      p.ry = 0.12 * b.s(1.3);
      p.rz = 0.075 * b.s(1.8);
      b.eyeShiftX = 0.035 * b.c(1.8);
      break;
    case MascotState::butterfly:
      p.ty = 0.06 * std::abs(b.s(3.6));
      p.rx = 0.04 * b.s(3.6) - 0.08;
      p.ry = 0.18 * b.c(1.8);
      b.eyeShiftX = 0.055 * b.c(1.8);
      break;
    case MascotState::music: {
      const double r = b.s(4.5);
      p.ty = 0.055 * std::abs(r);
      p.rz = 0.085 * r;
      p.sy = 1 + 0.028 * r;
      p.sx = 1 - 0.02 * r;
      b.eyeOpen = 1 + 0.15 * std::abs(r);
      break;
    }
    case MascotState::gardening:
      p.rx = 0.09 + 0.03 * b.s(2.5);
      p.ry = -0.18;
      p.rz = 0.02 * b.s(2.5) - 0.05;
      b.eyeShiftX = -0.04;
      break;
    case MascotState::stargazing:
      p.ty = 0.02 * b.s(1.8);
      p.rx = -0.15;
      p.ry = 0.14 + 0.08 * b.s(1.1);
      b.eyeShiftX = 0.035;
      break;
    case MascotState::meditating:
      p.ty = 0.16 + 0.055 * b.s(1.6);
      p.sx = 1 + 0.018 * b.s(1.6);
      p.sy = 1 - 0.015 * b.s(1.6);
      b.eyeOpen = -0.55;
      break;
    case MascotState::photography:
      p.rx = 0.04 * b.c(3);
      p.ry = 0.2 * b.s(1.5);
      b.eyeShiftX = 0.04 * b.s(1.5);
      break;
    case MascotState::rain:
      p.ty = 0.03 * std::abs(b.s(3.2));
      p.rx = 0.04;
      p.rz = 0.04 * b.s(1.6);
      break;
    case MascotState::halloween:
      p.ty = 0.08 + 0.06 * std::abs(b.s(2.8));
      p.ry = 0.18 * b.s(1.5);
      p.rz = 0.06 * b.c(2.2);
      b.eyeShiftX = 0.045 * b.s(2.5);
      break;
    case MascotState::christmas: {
      const double r = std::abs(b.s(3.8));
      p.ty = 0.12 * r;
      p.ry = 0.14 * b.c(1.9);
      p.rz = 0.08 * b.s(1.9);
      b.squash(0.05, 0.03, r);
      b.eyeShiftX = 0.035 * b.s(1.9);
      break;
    }
    case MascotState::newyear: {
      const double r = std::abs(b.s(4.4));
      p.ty = 0.18 * r;
      p.ry = 0.2 * b.s(2.2);
      p.rz = 0.06 * b.c(2.2);
      b.squash(0.08, 0.05, r);
      break;
    }
    case MascotState::fiestaspatrias:
      p.ty = 0.11 * std::abs(b.s(3.6));
      p.rx = -0.05;
      p.ry = 0.16 * b.s(1.8);
      p.rz = 0.05 * b.s(1.8);
      b.eyeShiftX = 0.035 * b.s(1.8);
      break;
    case MascotState::valentine:
      p.ty = 0.1 + 0.06 * std::abs(b.s(3.2));
      p.ry = 0.14 * b.c(1.6);
      p.rz = 0.08 * b.s(2.4);
      break;
    case MascotState::birthday: {
      const double r = std::abs(b.s(4));
      p.ty = 0.15 * r;
      p.ry = 0.16 * b.s(2);
      p.rz = 0.06 * b.c(2);
      b.squash(0.07, 0.04, r);
      break;
    }
    case MascotState::idea:
    case MascotState::shock: {
      const double r = std::abs(b.s(4.2));
      p.ty = 0.14 * r;
      b.squash(0.08, 0.04, r);
      break;
    }
  }
}

// Derives the blink from the phase alone, so no timer is stored. Lids close once per 4.4 of phase,
// about every 6.8 seconds, and once in three such cycles there is an additional squint.
double blinkOpenness(double a) {
  const double cycle = std::fmod(a, 4.4);
  // Over the last 0.2 of the cycle the cosine's argument runs from 0 to π, so its magnitude falls
  // from 1 to 0 and returns to 1. The floor of 0.12 keeps a slit at the middle.
  if (cycle > 4.2) return std::max(std::abs(std::cos((cycle - 4.2) * 5 * std::numbers::pi)), 0.12);
  const double squint = std::fmod(a, 13.2);
  // This window is 3.85 to 4.02 within the third cycle, so it ends before that cycle's blink
  // starts at 4.2.
  if (squint > 12.65 && squint < 12.82) return 0.16;
  return 1;
}

}  // namespace

MascotFramePose computeMascotFramePose(const MascotPainterFields& f) {
  PoseBuilder b{0.65 * f.time};
  applyStatePose(b, f);
  Pose3D& p = b.pose;
  double eyeOpen = b.eyeOpen.value_or(blinkOpenness(b.a));
  const bool restful = f.state == MascotState::sleeping || f.state == MascotState::meditating;
  const bool withdrawn = f.state == MascotState::sleeping || f.state == MascotState::hiding;

  // The speaking state already has this motion in its base pose; adding it again would double it.
  if (f.isSpeaking && f.state != MascotState::speaking) {
    const double r = 0.5 * b.s(9.2) + 0.5 * b.s(5.4);
    p.sy *= 1 + 0.028 * r;
    p.sx *= 1 - 0.018 * r;
    // Restful eyes are negative, and the lower clamp would lift -0.65 to 0.12 and open them.
    if (!restful) eyeOpen = std::clamp(eyeOpen * (1 + 0.18 * std::abs(r)), 0.12, 1.3);
  }
  if (std::abs(f.boopDisp) > 0.0005) {
    const double d = f.boopDisp;
    // The other two axes shrink as the height grows, roughly holding the volume: d = 0.1 gives 1.1
    // × 0.944 × 0.944, about 0.98.
    p.sy *= 1 + d;
    p.sx *= 1 - 0.56 * d;
    p.sz *= 1 - 0.56 * d;
    p.ty += 0.075 * pos(d) - 0.032 * pos(-d);
  }
  if (f.localActionPending && !withdrawn) {
    p.rx += 0.068;
    p.ty += 0.022 * std::abs(b.s(3.4));
  }
  if (!withdrawn) {
    // The limit covers the state's shift and the gaze together, keeping the eyes on the face:
    // 0.038 + 0.06 ends at 0.085. The body turn below takes the gaze unclamped.
    b.eyeShiftX = std::clamp(b.eyeShiftX + f.gazeX, -0.085, 0.085);
    p.ry += 1.35 * f.gazeX;
    p.rx += 0.65 * f.gazeY;
  }
  if (f.boopTimer > 0 && !withdrawn) {
    // Uses real seconds, not the slowed phase. The amplitude fades with the time left: 0.035 at
    // 0.45 seconds, half of that at 0.225.
    p.rz += 0.035 * std::sin(22 * f.time) * (f.boopTimer / 0.45);
    eyeOpen = 0.22;
  }
  // The last value shrinks as the body rises: a lift of 0.24 gives about 0.8, and from about 0.41
  // up it holds at 0.65.
  return MascotFramePose{p, b.a, b.eyeShiftX, eyeOpen, std::clamp(1 - 0.85 * p.ty, 0.65, 1.05)};
}
