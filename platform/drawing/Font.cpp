#include "Font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <algorithm>
#include <map>
#include <utility>

#include "FontFaces.h"

namespace tilemoor {
namespace {

// Every picture we paint on is a plain QImage, so one of those serves as the measuring device
// for all of them.
const QImage& MeasuringDevice() {
  static const QImage device(1, 1, QImage::Format_RGB32);
  return device;
}

int SearchEmPixels(const QString& face, int cellHeight) {
  // The cell grows with the em, in proportion near enough: guess the em from one measurement,
  // then step to the largest em whose cell still fits. Two or three measurements instead of a
  // search over every size, each of which makes a font engine.
  const auto fits = [&](int em) { return NaturalCellHeight(MakeQtFont(face, em)) <= cellHeight; };
  const int reference = std::max(cellHeight, 1);
  const int referenceCell = std::max(NaturalCellHeight(MakeQtFont(face, reference)), 1);
  int em = std::max(reference * cellHeight / referenceCell, 1);
  while (em > 1 && !fits(em)) --em;
  while (em < 2 * reference && fits(em + 1)) ++em;
  return em;
}

bool DrawsJapanese(const QString& face) {
  const QString installed = QFontInfo(QFont(face)).family();
  return QFontDatabase::writingSystems(installed).contains(QFontDatabase::Japanese);
}

QString ChooseFace(const QString& name) {
  if (!name.startsWith(TFont::kVerticalPrefix)) return name;
  const QString face = name.mid(1);
  return DrawsJapanese(face) ? face : DefaultFaceName();
}

}  // namespace

QString FaceForFontName(const QString& name) {
  static std::map<QString, QString> known;
  auto found = known.find(name);
  if (found == known.end()) {
    // Every font name passes here before a Qt font is made of it, so this is where the game's
    // Japanese names are made to stand for the default face.
    RegisterFaceSubstitutions();
    found = known.emplace(name, ChooseFace(name)).first;
  }
  return found->second;
}

QFont MakeQtFont(const QString& face, int emPixels) {
  QFont font(face);
  font.setPixelSize(emPixels);
  // Text ink must be a plain blend of the font colour over what lies below it.
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

int NaturalCellHeight(const QFont& font) { return QFontMetrics(font, &MeasuringDevice()).height(); }

int EmPixelsForCellHeight(const QString& face, int cellHeight) {
  static std::map<std::pair<QString, int>, int> known;
  const auto key = std::make_pair(face, cellHeight);
  auto found = known.find(key);
  if (found == known.end()) found = known.emplace(key, SearchEmPixels(face, cellHeight)).first;
  return found->second;
}

TFont::TFont() : name_(DefaultFaceName()), metrics_(qtFont_) { Rebuild(); }

void TFont::SetName(const QString& name) {
  escapement_ = 0;
  if (name == name_) return;
  name_ = name;
  Rebuild();
}

void TFont::SetHeight(int height) {
  escapement_ = 0;
  if (height == 0) height = kDefaultHeight;
  if (height == height_) return;
  height_ = height;
  Rebuild();
}

void TFont::Rebuild() {
  const QString face = FaceForFontName(name_);
  const int em = height_ > 0 ? EmPixelsForCellHeight(face, height_) : -height_;
  qtFont_ = MakeQtFont(face, em);
  metrics_ = QFontMetrics(qtFont_, &MeasuringDevice());
  cellHeight_ = std::max(height_, metrics_.height());
}

}  // namespace tilemoor
