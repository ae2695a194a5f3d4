// Writes what the window shows, for the locale test to compare between two runs under different
// locales: the opening board with the buttons and the panel (opening.png), and a completed game
// with its celebration (completed.png), into $TILEMOOR_PICTURES_DIR; face.txt names the face
// the window's text resolved to.
#include <QFile>
#include <QFontInfo>
#include <QPixmap>
#include <chrono>

#include "FontFaces.h"
#include "FormFixture.h"

namespace tilemoor::testing {
namespace {

using WindowPictures = FormFixture;

TEST_F(WindowPictures, OpeningAndCompletedGame) {
  const QString dir = qEnvironmentVariable("TILEMOOR_PICTURES_DIR");
  ASSERT_FALSE(dir.isEmpty()) << "TILEMOOR_PICTURES_DIR is not set";
  ASSERT_TRUE(form->grab().save(dir + QStringLiteral("/opening.png")));

  clock.Queue(std::chrono::milliseconds(10'000));
  form->Button1->click();
  SetNearlySolved();
  clock.Queue(std::chrono::milliseconds(93'000));
  ClickCell(4, 4);
  ASSERT_FALSE(GameRunning);
  ASSERT_TRUE(form->grab().save(dir + QStringLiteral("/completed.png")));

  QFile face(dir + QStringLiteral("/face.txt"));
  ASSERT_TRUE(face.open(QIODevice::WriteOnly));
  face.write((QFontInfo(form->font()).family() + QLatin1Char('\n')).toUtf8());
}

}  // namespace
}  // namespace tilemoor::testing
