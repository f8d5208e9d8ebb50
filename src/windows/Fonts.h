// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// The windows are laid out for the classic Windows fonts. Where they are missing, the
// closest metric-compatible fonts take their place, so that the names fit their labels.
void InstallFontSubstitutes();

// MS Sans Serif 8.25 pt: the forms' own text.
QFont FormFont();
// MS Sans Serif 8.25 pt bold: the captions of the group frames.
QFont FrameCaptionFont();
// MS Sans Serif 9.75 pt bold: the frame line on screen.
QFont FrameLineFont();
// Courier New 9 pt: the input box, where copied Morse lines up in columns.
QFont InputFont();
// MS Sans Serif 13.5 pt bold: the info window's title.
QFont TitleFont();
