#include "FontFaces.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

namespace tilemoor {
namespace {

// IPA P Gothic, by the name it carries in every locale. Qt lists a family under one of its names
// only, the one for the user's language ("IPA Pゴシック" under a Japanese locale).
const QString kPreferredFace = QStringLiteral("IPAPGothic");

// Face names the game's fonts ask for.
QStringList GameFaceNames() {
  return {
      QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),   QString::fromUtf8("ＭＳ ゴシック"),
      QStringLiteral("MS Gothic"),          QStringLiteral("MS UI Gothic"), QStringLiteral("MS Sans Serif"),
  };
}

// Every family name, in every language, of the installed faces that have `family` among theirs.
QStringList AllFamilyNamesOf(const QString& family) {
  QStringList names;
  FcPattern* pattern = FcPatternCreate();
  const QByteArray wanted = family.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.constData()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  for (int f = 0; fonts != nullptr && f < fonts->nfont; ++f) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(fonts->fonts[f], FC_FAMILY, i, &name) == FcResultMatch; ++i)
      names.append(QString::fromUtf8(reinterpret_cast<const char*>(name)));
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return names;
}

// IPA P Gothic under the name Qt lists it by, or "" where it is not installed.
QString InstalledPreferredFace() {
  const QStringList listed = QFontDatabase::families();
  for (const QString& name : AllFamilyNamesOf(kPreferredFace))
    if (listed.contains(name)) return name;
  return {};
}

const QString& PreferredFace() {
  static const QString face = InstalledPreferredFace();
  return face;
}

}  // namespace

QString DefaultFaceName() {
  static const QString face =
      PreferredFace().isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : PreferredFace();
  return face;
}

QString MissingFaceLine() {
  if (!PreferredFace().isEmpty()) return {};
  return QStringLiteral("tilemoor: the Japanese Gothic typeface IPA P Gothic is not installed: the game plays, "
                        "but its congratulation may show as empty boxes (install the package fonts-ipafont-gothic)");
}

void RegisterFaceSubstitutions() {
  static const bool registered = [] {
    for (const QString& name : GameFaceNames()) QFont::insertSubstitution(name, DefaultFaceName());
    return true;
  }();
  (void)registered;
}

}  // namespace tilemoor
