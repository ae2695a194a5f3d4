/*
 * Makes a set of Windows face names render in one face, by registering each as a Qt substitution
 * for the face picked on first use.
 */
#include "FontFaces.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace tilemoor {
namespace {

const QString kPreferredFace = QStringLiteral("IPAPGothic");

// Face names the game (and its window description) may ask for.
QStringList GameFaceNames() {
  return {
      QString::fromUtf8("ＭＳ Ｐゴシック"),
      QStringLiteral("MS PGothic"),
      QString::fromUtf8("ＭＳ ゴシック"),
      QStringLiteral("MS Gothic"),
      QStringLiteral("MS UI Gothic"),
      QStringLiteral("MS Sans Serif"),
  };
}

QString ChooseDefaultFace() {
  if (QFontDatabase::families().contains(kPreferredFace)) return kPreferredFace;
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

}  // namespace

QString DefaultFaceName() {
  // The choice is made once and kept for the process. Reading the font database needs a running
  // QGuiApplication, so the first call must come after that exists.
  static const QString face = ChooseDefaultFace();
  return face;
}

void RegisterFaceSubstitutions() {
  static const bool registered = [] {
    for (const QString& name : GameFaceNames()) QFont::insertSubstitution(name, DefaultFaceName());
    return true;
  }();
  (void)registered;
}

}  // namespace tilemoor
