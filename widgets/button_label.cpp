/*
 * Looks up one text by its key and draws it four times into a strip of equal frames laid side by
 * side.
 */
#include "widgets/button_label.h"

#include "core/text_database.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"

void LabelFrontEndButton(const char* textKey, CPicture& button, CFont* font) {
  button.MakeOwnCopy();
  CCachedImage* image = button.Image();
  if (image == nullptr || font == nullptr) return;
  const char* text = GetText(textKey);
  // With a width of 400, q is 100 and the text centres fall at x = 50, 150, 250 and 350.
  const int q = image->Width() / 4;
  const int y = (image->Height() - font->GlyphHeight()) / 2;
  const std::uint16_t colours[4] = {
      CGraphics::MakeColour(255, 255, 255), CGraphics::MakeColour(246, 237, 153),
      CGraphics::MakeColour(246, 237, 153), CGraphics::MakeColour(128, 128, 128)};
  for (int frame = 0; frame < 4; ++frame)
    font->DrawCentredShadow(text, frame * q + q / 2, y, image, colours[frame]);
}
