// The splash screen of start-up: the edition's picture drawn by our renderer, one line of the edition's splash
// text and the start-up gauge, in a frameless window of its own shown before the stage exists. Making it is
// also where the edition is decided from the species packs found.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class XDrawPort;

// The edition by the species packs present: 1 the cat edition, 2 the dog edition, 0 both species (both packs,
// or neither).
int SplashEditionIndex(bool catPack, bool dogPack);
// The run mode of an edition index (0 both species 2, 1 cats 0, 2 dogs 1).
int SplashRunMode(int editionIndex);
const char* SplashTextFile(int editionIndex);

// A splash text: its first line gives the number of lines that follow; only the lines present are kept, each
// without its line end (LF or CRLF) and cut to 255 characters.
std::vector<std::string> ParseSplashText(std::string_view bytes);

// Which line shows on this start and what the stored count becomes: the lines in order on successive starts,
// then at random (the count is -1 from then on). `draw` is one draw of the program's generator.
struct SplashPick {
    int line = -1; // -1: none (no lines)
    int nextCount = 0;
};
SplashPick PickSplashLine(int storedCount, int lines, int draw);

// The picture of the splash window: the edition's art, the gauge filled `done` of `total` and the text line over
// it (a line too wide for the bar goes to the small face, one pixel lower at a time down to 4).
std::unique_ptr<XDrawPort> DrawSplash(int editionIndex, const std::string& text, int done, int total);

void CreateSplashScreen();
void DestroySplashScreen();
// While the splash is up: its edition, its text and its window's picture as last painted (null when none).
bool SplashScreenUp();
const std::string& SplashScreenText();
const XDrawPort* SplashScreenPicture();
