// The label of a four-frame button picture: the front end's big buttons and the in-game
// menu's buttons share it.
#pragma once

class CFont;
class CPicture;

// Writes the text of the key into the four frames of the button's picture (plain white,
// over and down in gold, disabled grey), centred in each frame. The button first gets a
// private copy of its image, so that the text stays its own.
void LabelFrontEndButton(const char* textKey, CPicture& button, CFont* font);
