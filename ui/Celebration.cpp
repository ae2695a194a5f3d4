#include "Celebration.h"

#include <QString>
#include <cmath>
#include <numbers>
#include <utility>

namespace tilemoor {
namespace {

constexpr TColor kCelebrationColor = clFuchsia;
constexpr int kPenWidth = 4;
constexpr float kWellDoneAngle = -110.0f;  // 20 degrees clockwise of straight down
constexpr int kTimeFontHeight = 30;
constexpr QPoint kTimeLinePoint(10, 350);
constexpr const char* kClosingCue = "whitewave";

constexpr int kRingLastPoint = 450;      // points 0 to 450; the last closes on the first
constexpr int kRingPeriod = 90;          // points per petal
constexpr TColor kRingColorStep = 1280;  // $000500: the green byte moves by 5
constexpr int kRingMargin = 10;          // between the tips and the picture's edge, besides the pen

// How the radius and the colour move on after point i: out to the first tip, in to the notch,
// out to the second tip, and back in to the petal's base.
int RingDirectionAfter(int i) {
  const int m = i % kRingPeriod;
  if (m <= 35) return +1;
  if (m <= 44) return -1;
  if (m <= 53) return +1;
  return -1;
}

void DrawRing(TCanvas& canvas, int size) {
  const std::vector<RingPoint> points = RingPoints(size, canvas.Pen.Width, canvas.Pen.Color);
  canvas.MoveTo(points.front().x, points.front().y);
  for (const RingPoint& point : points) {
    canvas.Pen.Color = point.color;
    canvas.LineTo(point.x, point.y);  // the first has no length: it only sets the spot
  }
}

}  // namespace

int RoundHalfEven(double value) {
  return static_cast<int>(std::nearbyint(value));  // the default rounding mode: halves to even
}

WellDoneLayout WellDoneLayoutFor(int clientWidth) {
  const int top = clientWidth / 4;
  return {RoundHalfEven(clientWidth / 6.0), QPoint(RoundHalfEven(clientWidth * 8 / 10.0), top),
          QPoint(RoundHalfEven(clientWidth / 2.0 * 1.1), top)};
}

std::vector<RingPoint> RingPoints(int size, int penWidth, TColor startColor) {
  const int centre = size / 2;
  const int unit = (centre - penWidth - kRingMargin) / 3;
  const double step = unit / 30.0;
  double radius = 2.0 * unit;
  int direction = +1;
  TColor color = startColor;

  std::vector<RingPoint> points;
  points.reserve(kRingLastPoint + 1);
  for (int i = 0; i <= kRingLastPoint; ++i) {
    color += direction * kRingColorStep;
    const double t = i * 2.0 * std::numbers::pi / kRingLastPoint;
    points.push_back(
        {RoundHalfEven(centre - radius * std::cos(t)), RoundHalfEven(centre + radius * std::sin(t)), color});
    direction = RingDirectionAfter(i);
    radius += direction * step;
  }
  return points;
}

Celebration::Celebration(CuePlayer& sound, std::function<int()> clientWidth)
    : sound_(sound), clientWidth_(std::move(clientWidth)) {}

void Celebration::Celebrate(TCanvas& canvas, int size, const std::string& elapsed) {
  canvas.Pen.Color = kCelebrationColor;
  canvas.Pen.Width = kPenWidth;
  canvas.Brush.SetStyle(TBrushStyle::Clear);
  DrawWellDone(canvas, canvas.Pen.Color);
  canvas.Font.SetHeight(kTimeFontHeight);
  canvas.TextOut(kTimeLinePoint.x(), kTimeLinePoint.y(), TimeLine(elapsed));
  DrawRing(canvas, size);
  sound_.PlaySoundResource(kClosingCue, SND_SYNC);
}

QString TimeLine(const std::string& elapsed) { return QStringLiteral("Time: ") + QString::fromStdString(elapsed); }

void Celebration::DrawWellDone(TCanvas& canvas, TColor color) {
  const WellDoneLayout layout = WellDoneLayoutFor(clientWidth_());
  const QString face = canvas.Font.Name();
  canvas.Font.SetName(TFont::kVerticalPrefix + face);
  canvas.Font.SetColor(color);
  canvas.Font.SetHeight(layout.fontHeight);
  SetFontAngle(canvas.Font, kWellDoneAngle);  // last: face and height changes drop the angle
  canvas.TextOut(layout.first.x(), layout.first.y(), QStringLiteral("よくでき"));
  canvas.TextOut(layout.second.x(), layout.second.y(), QStringLiteral("ました！"));
  canvas.Font.SetName(face);
}

void Celebration::SetFontAngle(TFont& font, float angle) {
  font.SetEscapement(static_cast<int>(std::trunc(static_cast<double>(angle) * 10.0)));
}

}  // namespace tilemoor
