#pragma once

#include <QFont>

// Qt's own texts in Chinese and the interface font the windows' pixel sizes
// are laid out for: the standard dialogs (file, print, page setup, font,
// colour) and the standard buttons (确定, 取消, 是, 否) speak Chinese, and
// every control shows its text in WenQuanYi Micro Hei with 12-pixel glyphs
// (the 9-point interface font at 96 dots per inch), whatever the screen's
// resolution.
namespace ChineseUi {

const int kFontPixels = 12;

// The interface font.
QFont font();

// Loads Qt's Chinese catalogue and makes the interface font the
// application's. Call once the application object exists, before the first
// window. False when the catalogue is missing: Qt's texts then stay English.
bool install();

} // namespace ChineseUi
