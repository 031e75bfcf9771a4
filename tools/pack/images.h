// The interface pictures of a pack, drawn from the edition's texts and
// colours: the bar's controls, the menu, the list buttons, the tour's pointer
// and captions, the intro and contact screens.
#pragma once

#include <string>

#include "draw.h"
#include "edition.h"

namespace pack {

// Whether `name` is one of the interface pictures (neither a page nor an overlay).
bool is_interface_image(const std::string& name);

// Draws the picture `name` on `picture`, which has the size the app gives it.
// Every name gets a picture: one without a design of its own becomes a
// labelled box.
void draw_interface_image(const std::string& name, Picture& picture, const Edition& edition, const Typesetter& type);

// The texts drawn on interface pictures, with the font role each is drawn in,
// for the check that the fonts hold every character.
struct InterfaceText {
    std::string key;  // "texts.btn_start", or the titles file
    std::string text;
    FontRole role;
};
std::vector<InterfaceText> interface_texts(const Edition& edition);

// The intro's column is taller than its two pictures together: false with the height it needs.
bool intro_fits(const Edition& edition, const Typesetter& type, int& needed, int& room);

}  // namespace pack
