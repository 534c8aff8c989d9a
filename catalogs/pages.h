#pragma once

#include "platform/controls.h"

namespace zib {

// Page label captions: the caption names the page a click brings up, and is the only record
// of which page is in view.
inline constexpr const char *kToAcronyms = "Acronimos";
inline constexpr const char *kToEmoticons = "Emoticons";

// Tops in twips of the two pages' controls: in view, and out of view below the client area.
inline constexpr int kPageTop = 1800;
inline constexpr int kAwayTop = 5000;

// Swaps the palette and the acronym lists by moving them up into view or down out of it.
void lbl_X_Click(platform::ILabel &lbl_X, platform::IControl &Picture1, platform::IControl &ListaA,
                 platform::IControl &ListaB);

} // namespace zib
