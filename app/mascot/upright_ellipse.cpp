#include "mascot/upright_ellipse.h"

#include "mascot/mascot_frame.h"
#include "mascot/writable_image.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace {

using Floats = __m128;

Floats splat(float v) { return _mm_set1_ps(v); }

// x / 255, rounded, in each 16-bit lane of products of two bytes.
[[gnu::always_inline]] inline __m128i divideBy255(__m128i x) {
  const __m128i rounded = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(rounded, _mm_srli_epi16(rounded, 8)), 8);
}

// Four premultiplied pixels under sources given in 16-bit lanes, the first two pixels' and the
// last two's.
[[gnu::always_inline]] inline __m128i over(__m128i pixels, __m128i firstTwo, __m128i lastTwo) {
  const __m128i zero = _mm_setzero_si128();
  auto half = [&](__m128i under, __m128i source) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    return _mm_add_epi16(source, divideBy255(_mm_mullo_epi16(under, _mm_sub_epi16(_mm_set1_epi16(255), alpha))));
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(pixels, zero), firstTwo), half(_mm_unpackhi_epi8(pixels, zero), lastTwo));
}

// The colour (premultiplied, a pixel's four channels in 16-bit lanes, twice) times each pixel's
// coverage (0..255 in 32-bit lanes) over four premultiplied pixels. A pixel not covered is left
// as it was.
[[gnu::always_inline]] inline __m128i blendFour(__m128i pixels, __m128i coverage, __m128i colour) {
  const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(coverage, coverage), _mm_packs_epi32(coverage, coverage));
  return over(pixels, divideBy255(_mm_mullo_epi16(colour, _mm_unpacklo_epi32(pairs, pairs))),
              divideBy255(_mm_mullo_epi16(colour, _mm_unpackhi_epi32(pairs, pairs))));
}

// How far points lie outside the ellipse, to first order, from their squared size in the
// ellipse's units (x^2 / a^2 + y^2 / b^2) and their squared growth (x^2 / a^4 + y^2 / b^4): their
// level over their slope. Not a number at the centre.
Floats levelOverSlope(Floats size2, Floats growth2) {
  const Floats k0 = _mm_sqrt_ps(size2);
  return _mm_div_ps(_mm_mul_ps(k0, _mm_sub_ps(k0, splat(1))), _mm_sqrt_ps(growth2));
}

}  // namespace

UprightEllipse UprightEllipse::ofFloorCircle(const MascotFrame& frame, double radius, double y) {
  // The points of the circle straight ahead of and behind the camera's upright plane lie on the
  // ellipse's upright axis; one beside it gives the width.
  const double s = std::sin(frame.fields.yaw), c = std::cos(frame.fields.yaw);
  const ProjectedPt back = frame.project(Pose3D{}, -radius * s, y, radius * c);
  const ProjectedPt front = frame.project(Pose3D{}, radius * s, y, -radius * c);
  const ProjectedPt side = frame.project(Pose3D{}, radius * c, y, radius * s);
  UprightEllipse e;
  e.centre = QPointF((back.x + front.x) / 2, (back.y + front.y) / 2);
  e.b = std::abs(front.y - back.y) / 2;
  const double v = e.b > 0 ? (side.y - e.centre.y()) / e.b : 0;
  e.a = std::abs(side.x - e.centre.x()) / std::sqrt(std::max(1 - v * v, 1e-12));
  return e;
}

namespace {

// The ellipse in device pixels, painted over the rows of `image` it reaches: pixels within `margin`
// of its outline (and maybe some farther) are covered by `cover` of their signed distance from it
// (negative inside), four at a time; with `filled`, those farther inside are covered fully.
template <class Cover>
void paintRows(QImage& image, QPointF centre, float ea, float eb, float margin, bool filled, QRgb colour,
               Cover cover) {
  const float cx = float(centre.x()), cy = float(centre.y());
  // The pixels within the margin lie between the ellipse grown and shrunk by a pixel more.
  const float grown = margin + 1, outerA = ea + grown, outerB = eb + grown, innerA = ea - grown, innerB = eb - grown;
  const int top = std::max(0, int(std::floor(cy - outerB)));
  const int bottom = std::min(image.height() - 1, int(std::ceil(cy + outerB)));
  const int last = image.width() - 1;
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  // A circle's first step is its distance already.
  const bool round = ea == eb;
  const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(qPremultiply(colour))), _mm_setzero_si128());
  const float ia2 = 1 / (ea * ea), ib2 = 1 / (eb * eb);
  // The centre's distance, where the first step has none.
  const Floats atCentre = splat(-std::min(ea, eb));
  for (int y = top; y <= bottom; ++y) {
    const float py = float(y) + 0.5f - cy;
    const float outside = 1 - (py / outerB) * (py / outerB);
    if (outside <= 0) continue;
    const float xo = outerA * std::sqrt(outside);
    const float xi =
        innerA > 0 && innerB > 0 && std::abs(py) < innerB ? innerA * std::sqrt(1 - (py / innerB) * (py / innerB)) : 0;
    auto* pixels = reinterpret_cast<quint32*>(bits + qsizetype(y) * stride);
    const float across = py * py * ib2, acrossGrowth = across * ib2;
    const Floats rowY = splat(py), rowSize = splat(across), rowGrowth = splat(acrossGrowth);
    // Four pixels at a time, made by `blended` of what they were; those past `to` are neither
    // read nor written.
    auto blend = [&](int x, int to, auto&& blended) {
      if (x + 3 <= to) {
        auto* at = reinterpret_cast<__m128i*>(pixels + x);
        _mm_storeu_si128(at, blended(_mm_loadu_si128(at)));
        return;
      }
      alignas(16) quint32 some[4] = {};
      const size_t n = size_t(to - x + 1);
      std::memcpy(some, pixels + x, n * sizeof(quint32));
      _mm_store_si128(reinterpret_cast<__m128i*>(some), blended(_mm_load_si128(reinterpret_cast<const __m128i*>(some))));
      std::memcpy(pixels + x, some, n * sizeof(quint32));
    };
    auto edge = [&](int from, int to) {
      from = std::max(from, 0), to = std::min(to, last);
      for (int x = from; x <= to; x += 4) {
        const Floats px = _mm_sub_ps(_mm_add_ps(splat(float(x)), _mm_setr_ps(0.5f, 1.5f, 2.5f, 3.5f)), splat(cx));
        const Floats px2 = _mm_mul_ps(px, px);
        const Floats growth2 = _mm_add_ps(_mm_mul_ps(px2, splat(ia2 * ia2)), rowGrowth);
        Floats d = levelOverSlope(_mm_add_ps(_mm_mul_ps(px2, splat(ia2)), rowSize), growth2);
        const Floats defined = _mm_cmpord_ps(d, d);
        d = _mm_or_ps(_mm_and_ps(defined, d), _mm_andnot_ps(defined, atCentre));
        const Floats near = _mm_cmplt_ps(_mm_andnot_ps(splat(-0.0f), d), splat(grown));
        if (!round && _mm_movemask_ps(near) != 0) {
          // Once more from where that step lands, which is as near as the ellipse's bend allows.
          const Floats along = _mm_div_ps(d, _mm_sqrt_ps(growth2));
          const Floats qx = _mm_sub_ps(px, _mm_mul_ps(along, _mm_mul_ps(px, splat(ia2))));
          const Floats qy = _mm_sub_ps(rowY, _mm_mul_ps(along, _mm_mul_ps(rowY, splat(ib2))));
          const Floats qx2 = _mm_mul_ps(qx, qx), qy2 = _mm_mul_ps(qy, qy);
          const Floats closer =
              levelOverSlope(_mm_add_ps(_mm_mul_ps(qx2, splat(ia2)), _mm_mul_ps(qy2, splat(ib2))),
                             _mm_add_ps(_mm_mul_ps(qx2, splat(ia2 * ia2)), _mm_mul_ps(qy2, splat(ib2 * ib2))));
          d = _mm_add_ps(d, _mm_and_ps(near, closer));
        }
        const Floats covered = _mm_min_ps(_mm_max_ps(cover(d), _mm_setzero_ps()), splat(1));
        const __m128i coverage = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(covered, splat(255)), splat(0.5f)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(coverage, _mm_setzero_si128())) != 0xFFFF) {
          blend(x, to, [&](__m128i under) { return blendFour(under, coverage, colour16); });
        }
      }
    };
    const int left = int(std::floor(cx - xo - 0.5f)), right = int(std::ceil(cx + xo - 0.5f));
    if (xi <= 0) {
      edge(left, right);
      continue;
    }
    const int leftEnd = int(std::floor(cx - xi - 0.5f));
    const int rightStart = std::max(leftEnd + 1, int(std::ceil(cx + xi - 0.5f)));
    edge(left, leftEnd);
    if (filled) {
      const int from = std::max(leftEnd + 1, 0), to = std::min(rightStart - 1, last);
      for (int x = from; x <= to; x += 4) blend(x, to, [&](__m128i under) { return over(under, colour16, colour16); });
    }
    edge(rightStart, right);
  }
}

// Qt's own drawing of the ellipse, for painters whose image cannot be written to directly.
void drawWithQt(QPainter& painter, const UprightEllipse& e, const QPen& pen, const QBrush& brush) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen);
  painter.setBrush(brush);
  painter.drawEllipse(e.centre, e.a, e.b);
  painter.restore();
}

}  // namespace

void UprightEllipse::stroke(QPainter& painter, double width, const QColor& colour) const {
  if (!(a > 0) || !(b > 0) || !(width > 0) || colour.alpha() == 0) return;
  QImage* image = plainlyScaledImage(painter);
  if (!image) {
    drawWithQt(painter, *this, QPen(colour, width), Qt::NoBrush);
    return;
  }
  const double scale = painter.deviceTransform().m11();
  // A pixel is covered as far as a one-pixel box around its centre overlaps the pen across.
  const float half = float(width * scale / 2);
  paintRows(*image, painter.deviceTransform().map(centre), float(a * scale), float(b * scale), half + 0.5f, false,
            colour.rgba(), [&](Floats d) {
              d = _mm_andnot_ps(splat(-0.0f), d);
              return _mm_sub_ps(_mm_min_ps(_mm_add_ps(d, splat(0.5f)), splat(half)),
                                _mm_max_ps(_mm_sub_ps(d, splat(0.5f)), splat(-half)));
            });
}

void UprightEllipse::fill(QPainter& painter, const QColor& colour) const {
  if (!(a > 0) || !(b > 0) || colour.alpha() == 0) return;
  QImage* image = plainlyScaledImage(painter);
  if (!image) {
    drawWithQt(painter, *this, Qt::NoPen, colour);
    return;
  }
  const double scale = painter.deviceTransform().m11();
  // A pixel is covered as far as a one-pixel box around its centre lies inside.
  paintRows(*image, painter.deviceTransform().map(centre), float(a * scale), float(b * scale), 0.5f, true,
            colour.rgba(), [](Floats d) { return _mm_sub_ps(splat(0.5f), d); });
}
