// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of the window, drawn in code: the ten toolbar pictures, the
// about box's picture and the resampling that fits a picture to a control.

#include <QIcon>
#include <QImage>

namespace dozor {

enum class TToolPicture { Open, Save, Restore, Generate, LoadSettings, SaveSettings, About, Undo, Redo, GameFolder };

// A toolbar picture, 16 x 16 at normal density and sharp at higher ones.
QIcon ToolPicture(TToolPicture which);

// The about box's picture with an alpha channel, drawn at `side` x `side`
// pixels (128 at normal density), so that it stays sharp at any scale.
QImage AboutPicture(int side = 128);

// The application icon (the picture under assets/).
QIcon ApplicationIcon();

// Resamples an image to the given size with the Mitchell-Netravali filter
// (B = C = 1/3), working on premultiplied colours so that transparent pixels
// do not bleed into the edges.
QImage ResampleMitchell(const QImage& source, int width, int height);

}  // namespace dozor
