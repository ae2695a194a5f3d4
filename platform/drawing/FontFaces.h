#pragma once

#include <QString>

namespace tilemoor {

// The one place that decides which installed face the game's text uses.
//
// The game names Japanese Gothic faces; on our systems IPA P Gothic stands in for them, and the
// system's sans face where IPA P Gothic is missing. Both functions need a QGuiApplication.

// The face a new canvas font starts with: IPA P Gothic where installed, under the family name Qt
// lists it by in the user's locale ("IPAPGothic", or "IPA Pゴシック" under a Japanese locale),
// else the system sans face.
QString DefaultFaceName();

// Where IPA P Gothic is missing, the one line (without the newline) that says so and names the
// package that brings it; "" where it is installed.
QString MissingFaceLine();

// Makes the Japanese face names the game uses resolve to DefaultFaceName(). Safe to call often.
void RegisterFaceSubstitutions();

}  // namespace tilemoor
