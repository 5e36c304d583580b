/*
 * Draws the tools the figure works with: things to read, write, search, chart, code and drink
 * with. Anchors are projected first and the details are then built from the projected scale,
 * except for the book, whose corners are projected one by one. Typing and writing are derived from
 * c.tau() by splitting a wrapped value into the current line and the progress along it, so a frame
 * can be drawn without knowing the one before. Painting order does the layering, as nothing here
 * sorts by depth.
 */
#include "mascot/props/work_tool_props.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace PropKit;

namespace {

constexpr double kPi = std::numbers::pi;

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (QPointF p : points) {
    if (first) path.moveTo(p);
    else path.lineTo(p);
    first = false;
  }
  path.closeSubpath();
  return path;
}

void readingGlasses(PropCanvas& c) {
  const Pose3D& body = c.body();
  // The glasses vanish once body turn and yaw together pass about 57 degrees from the front, where
  // the cosine drops to 0.55.
  if (std::cos(body.ry + c.frame.fields.yaw) <= 0.55) return;
  // The lenses follow the eyes by 0.4 of their shift.
  const double e = c.frame.values.eyeShiftX;
  const ProjectedPt left = c.inBody(0.4 * e - 0.265, 1.16, 0.66);
  if (left.depth <= 0.2) return;
  const ProjectedPt right = c.inBody(0.4 * e + 0.265, 1.16, 0.66);
  // Both lenses take the left one's scale, so they stay equal in size when the head turns.
  const double g = 0.175 * left.scale;
  const QPen rim(QColor::fromRgba(kCyan), std::max(2.6, 0.025 * left.scale));
  for (const ProjectedPt& lens : {left, right}) {
    c.painter.setPen(rim);
    c.painter.setBrush(withAlpha(kCyan, 0.15));
    c.painter.drawEllipse(at(lens), 1.1 * g, 0.92 * g);
  }
  c.painter.setPen(rim);
  c.painter.drawLine(QPointF(left.x + 1.05 * g, left.y - 2), QPointF(right.x - 1.05 * g, right.y - 2));
  for (const ProjectedPt& lens : {left, right})
    c.arc({lens.x - 0.25 * g, lens.y - 0.18 * g}, 0.45 * g, 0.45 * g, 1.1 * kPi, kPi / 2, withAlpha(kWhite, 0.55),
          1.6, Qt::RoundCap);
}

}  // namespace

namespace WorkToolProps {

void glassesAndBook(PropCanvas& c) {
  readingGlasses(c);
  // f is the common height of the corners and text lines, so the book bobs as one piece.
  const double f = 0.62 + 0.025 * std::sin(2.6 * c.tau());
  const QPointF spineTop = at(c.inBody(0, f + 0.15, 0.86)), spineBottom = at(c.inBody(0, f - 0.17, 0.96));
  const QPointF leftTop = at(c.inBody(-0.4, f + 0.18, 0.78)), leftBottom = at(c.inBody(-0.4, f - 0.14, 0.9));
  const QPointF rightTop = at(c.inBody(0.4, f + 0.18, 0.78)), rightBottom = at(c.inBody(0.4, f - 0.14, 0.9));
  const QPainterPath leftPage = polygon({spineTop, leftTop, leftBottom, spineBottom});
  const QPainterPath rightPage = polygon({spineTop, rightTop, rightBottom, spineBottom});
  c.fill(leftPage, withAlpha(kGreen, 0.92));
  c.fill(rightPage, withAlpha(kCyan, 0.85));
  // Outlines wait until both pages are filled; otherwise the right page's fill would cover half of
  // the shared spine line.
  c.stroke(leftPage, QColor::fromRgba(kCyan), 2);
  c.stroke(rightPage, QColor::fromRgba(kCyan), 2);
  for (int k = 1; k <= 3; ++k) {
    // q moves a text line down the page and also forward in z, which keeps it on the tilted
    // surface. The lines fall at about 0.24, 0.48 and 0.71.
    const double q = k / 4.2;
    c.line(at(c.inBody(-0.33, f + 0.14 - 0.24 * q, 0.82 + 0.08 * q)), at(c.inBody(-0.06, f + 0.12 - 0.24 * q, 0.86 + 0.08 * q)),
           withAlpha(kCyan, 0.75), 1.8, Qt::RoundCap);
    c.line(at(c.inBody(0.06, f + 0.12 - 0.24 * q, 0.86 + 0.08 * q)), at(c.inBody(0.33, f + 0.14 - 0.24 * q, 0.82 + 0.08 * q)),
           QColor::fromRgba(0xCC121E18), 1.8, Qt::RoundCap);
  }
}

void writingSlate(PropCanvas& c) {
  const ProjectedPt a = c.inLifted(-0.74, 1.05 + 0.02 * std::sin(2.5 * c.tau()), 0.45);
  const double W = 0.46 * a.scale, H = 0.56 * a.scale, left = a.x - W / 2, top = a.y - H / 2;
  QPainterPath slate;
  slate.addRoundedRect(QRectF(left, top, W, H), 8, 8);
  c.fillAndStroke(slate, QColor::fromRgba(0xDB101C16), QColor::fromRgba(kCyan), 2);
  const double p = std::fmod(0.85 * c.tau(), 4.0);
  const int n = int(std::floor(p));
  const double phi = p - n;
  const double x0 = left + 0.14 * W;
  QPointF tip;
  for (int k = 0; k < 4; ++k) {
    const double y = top + (0.32 + 0.15 * k) * H;
    const double full = (k == 3 ? 0.52 : 0.72) * W;
    const double length = k < n ? full : k == n ? phi * full : 0;
    // With tau at zero or above, n is between 0 and 3, so one pass of the loop sets the tip where
    // the pencil is drawn.
    if (k == n) tip = {x0 + length, y};
    if (length > 1) c.line({x0, y}, {x0 + length, y}, QColor::fromRgba(kCyan), 2.5, Qt::RoundCap);
  }
  c.line(tip + QPointF(3, -3), tip + QPointF(0.35 * W, -0.35 * W), QColor::fromRgba(kGreen),
         std::max(5.0, 0.04 * a.scale), Qt::RoundCap);
  c.disc(tip, 3.8, QColor::fromRgba(kCyan));
}

void magnifier(PropCanvas& c) {
  const double tau = c.tau();
  // The height swings at twice the sideways rate, so the lens follows an arch: 1.1 in the middle
  // of the sweep and 0.94 at either end.
  const double cx = 0.28 + 0.22 * std::sin(2.2 * tau), cy = 1.02 + 0.08 * std::cos(4.4 * tau);
  const ProjectedPt lens = c.inBody(cx, cy, 0.8);
  const ProjectedPt end = c.inBody(cx + 0.26, cy - 0.28, 0.8);
  const double r = 0.21 * lens.scale;
  // The handle starts 0.68 r along both axes, about 0.96 r from the centre, and is drawn first so
  // that the rim covers the joint.
  c.line({lens.x + 0.68 * r, lens.y + 0.68 * r}, at(end), QColor::fromRgba(kGreen), std::max(5.5, 0.048 * lens.scale),
         Qt::RoundCap);
  if (!c.compact()) c.disc(at(lens), r, withAlpha(kCyan, 0.22));
  c.ring(at(lens), r, QColor::fromRgba(kCyan), std::max(3.2, 0.032 * lens.scale));
}

void barChart(PropCanvas& c) {
  const ProjectedPt a = c.inBody(0.68, 0.95, 0.45);
  const double w = 0.06 * a.scale;
  for (int k = 0; k < 4; ++k) {
    const double h = a.scale * (0.14 + 0.24 * std::abs(std::sin(0.9 * k + 3.2 * c.tau())));
    QPainterPath bar;
    // The bars share a.y as their baseline and grow upwards. A pitch of 1.45 w leaves 0.45 w
    // between them: at a scale of 200, 12 pixel bars with 5.4 pixel gaps.
    bar.addRoundedRect(QRectF(a.x + 1.45 * w * (k - 1.5), a.y - h, w, h), 3, 3);
    c.fill(bar, QColor::fromRgba(k % 2 == 0 ? kCyan : kGreen));
  }
}

void codeScreens(PropCanvas& c) {
  struct CodeLine {
    double indent, first, second;
  };
  // Fractions of the screen's width: the indent and the lengths of two code pieces. With the 0.05
  // gap the longest row ends at 0.85, inside the frame.
  static constexpr CodeLine kLines[] = {
      {0.08, 0.24, 0.36}, {0.16, 0.28, 0.30}, {0.22, 0.20, 0.38}, {0.16, 0.32, 0.26}, {0.08, 0.22, 0.34}};
  const double tau = c.tau();
  const bool cursorOn = int(std::floor(8 * tau)) % 2 == 0;
  for (int side : {-1, 1}) {
    const ProjectedPt a = c.inBody(0.48 * side, 0.94 + 0.03 * std::sin(3 * tau + side), 0.84);
    const double W = 0.42 * a.scale, H = 0.31 * a.scale, left = a.x - W / 2, top = a.y - H / 2;
    QPainterPath screen;
    screen.addRoundedRect(QRectF(left, top, W, H), 8, 8);
    c.fillAndStroke(screen, QColor::fromRgba(0xFF0B1512), QColor::fromRgba(kCyan), 2);
    c.line({left + 4, top + 0.2 * H}, {left + W - 4, top + 0.2 * H}, withAlpha(kCyan, 0.4), 1.2);
    const double dot = std::max(2.2, 0.032 * W);
    c.disc({left + 0.12 * W, top + 0.104 * H}, dot, QColor::fromRgba(kGreen));
    c.disc({left + 0.22 * W, top + 0.104 * H}, dot, QColor::fromRgba(kCyan));
    // The 1.7 offset puts the right screen on a different line from the left.
    const double p = std::fmod(2.2 * tau + (side > 0 ? 1.7 : 0), 5.0);
    const int n = int(std::floor(p));
    const double phi = p - n;
    const double t = std::max(2.6, 0.068 * H), cursorWidth = std::max(3.0, 0.045 * W);
    for (int k = 0; k < 5; ++k) {
      const CodeLine& line = kLines[k];
      const double y = top + 0.2 * H + (0.14 + 0.15 * k) * H;
      // Finished lines are whole, and the current one shows at least 0.15 so that it never starts
      // empty. Lines still to come stay as faint stubs of 0.35, the point at which the second
      // piece is still at zero length.
      const double q = k == n ? std::clamp(phi, 0.15, 1.0) : k > n ? 0.35 : 1.0;
      const double alpha = k > n ? 0.35 : 1.0;
      // The first piece is complete at q = 0.625 and the second grows from 0.35 to 1, so they
      // overlap. At q = 0.5 they stand at 0.8 and about 0.23 of their lengths.
      const double f1 = std::clamp(1.6 * q, 0.0, 1.0), f2 = std::clamp((q - 0.35) * 1.54, 0.0, 1.0);
      const double x1 = left + line.indent * W, len1 = f1 * line.first * W;
      const double x2 = x1 + line.first * W + 0.05 * W, len2 = f2 * line.second * W;
      const bool firstCyan = (side < 0) == (k % 2 == 0);
      const quint32 secondColour = k % 3 == 0 ? 0xFFFBBF24 : k % 2 == 1 ? kWhite : 0xFF67E8F9;
      // The cursor follows the first piece until the second is long enough to be drawn.
      double end = x1 + len1;
      if (len1 > 1.5) c.line({x1, y}, {x1 + len1, y}, withAlpha(firstCyan ? kCyan : 0xFF4ADE80, alpha), t, Qt::RoundCap);
      if (len2 > 1.5) {
        c.line({x2, y}, {x2 + len2, y}, withAlpha(secondColour, alpha), t, Qt::RoundCap);
        end = x2 + len2;
      }
      if (k == n && cursorOn)
        c.painter.fillRect(QRectF(end + 4 - cursorWidth / 2, y - 0.725 * t, cursorWidth, 1.45 * t), Qt::white);
    }
  }
  const ProjectedPt tag = c.inBody(0, 2.02 + 0.035 * std::sin(3.2 * tau), 0.1);
  c.text(QStringLiteral("</>"), at(tag), std::clamp(16 * tag.scale / 220, 12.0, 22.0), QColor::fromRgba(kCyan), true,
         1.2);
}

void coffeeCup(PropCanvas& c) {
  const double tau = c.tau();
  // Negative halves of the sine are cut to 0, so the cup rests for half of each cycle. At 1 it has
  // moved to x 0.22 and up by 0.22, tilted by about 19.5 degrees.
  const double sip = std::max(0.0, std::sin(2.2 * tau));
  const ProjectedPt a = c.inBody(0.38 - 0.16 * sip, 0.64 + 0.22 * sip + 0.015 * std::sin(4.4 * tau), 0.84);
  const double U = 0.25 * a.scale, V = 0.23 * a.scale;
  QPainter& p = c.painter;
  p.save();
  // From here to the restore, coordinates are relative to the cup's anchor and tilt with it. The
  // parts are painted back to front, from the saucer to the highlight on the coffee.
  p.translate(a.x, a.y);
  p.rotate(-0.34 * sip * 180 / kPi);
  const auto ellipse = [](double cx, double cy, double w, double h) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), w / 2, h / 2);
    return path;
  };
  c.fillAndStroke(ellipse(0, 0.54 * V, 1.42 * U, 0.3 * V), QColor::fromRgba(0xFFE2E8F0), QColor::fromRgba(0xFF94A3B8),
                  1.6);
  c.arc({0.48 * U, 0.02 * V}, 0.22 * U, 0.28 * V, -0.48 * kPi, 0.96 * kPi, QColor::fromRgba(0xFFF8FAFC),
        std::max(3.6, 0.13 * U), Qt::RoundCap);
  // A thinner arc on the same path leaves the pale one showing as its border.
  c.arc({0.48 * U, 0.02 * V}, 0.22 * U, 0.28 * V, -0.48 * kPi, 0.96 * kPi, QColor::fromRgba(kGreen),
        std::max(1.4, 0.045 * U), Qt::RoundCap);
  QPainterPath body;
  body.moveTo(-0.5 * U, -0.42 * V);
  body.lineTo(-0.38 * U, 0.36 * V);
  body.quadTo(0, 0.54 * V, 0.38 * U, 0.36 * V);
  body.lineTo(0.5 * U, -0.42 * V);
  body.closeSubpath();
  c.fill(body, QColor::fromRgba(0xFFF8FAFC));
  QPainterPath sleeve;
  sleeve.moveTo(-0.45 * U, -0.08 * V);
  sleeve.lineTo(-0.41 * U, 0.18 * V);
  sleeve.quadTo(0, 0.28 * V, 0.41 * U, 0.18 * V);
  sleeve.lineTo(0.45 * U, -0.08 * V);
  sleeve.quadTo(0, 0.02 * V, -0.45 * U, -0.08 * V);
  sleeve.closeSubpath();
  c.fill(sleeve, QColor::fromRgba(kGreen));
  // The body's outline comes after the sleeve, which would otherwise paint over it at the sides.
  c.stroke(body, QColor::fromRgba(0xFFCBD5E1), 1.6);
  c.fillAndStroke(ellipse(0, -0.42 * V, U, 0.34 * V), QColor::fromRgba(0xFFE2E8F0), QColor::fromRgba(0xFF94A3B8), 1.4);
  c.fill(ellipse(0, -0.41 * V, 0.86 * U, 0.25 * V), QColor::fromRgba(0xFF4A2511));
  c.fill(ellipse(-0.05 * U, -0.41 * V, 0.42 * U, 0.11 * V), QColor::fromRgba(0xFFD99B66));
  p.restore();
  for (int k = -1; k <= 1; ++k) {
    const double u = frac(0.33 * (k + 1) + 1.35 * tau);
    const double w = 0.11 * U * std::sin(1.7 * k + 5 * tau);
    // Steam is drawn after the restore so that it rises straight up the screen; the sip term moves
    // it left to follow the tipped rim.
    const double x0 = a.x + 0.24 * U * k - 0.18 * U * sip, y0 = a.y - 0.58 * V - 0.85 * V * u;
    const double alpha = std::clamp(0.85 * std::sin(kPi * u), 0.0, 1.0);
    // Compact wisps are opaque and cannot fade, so they appear only in the stronger part of the
    // cycle, with u from about 0.16 to 0.84.
    if (c.compact() && alpha <= 0.42) continue;
    QPainterPath wisp;
    wisp.moveTo(x0, y0);
    wisp.quadTo(x0 + w, y0 - 0.23 * V, x0 - 0.6 * w, y0 - 0.46 * V);
    c.stroke(wisp, c.compact() ? QColor::fromRgba(0xFFE2E8F0) : withAlpha(kWhite, alpha), std::max(2.2, 0.075 * U),
             Qt::RoundCap);
  }
}

}  // namespace WorkToolProps
