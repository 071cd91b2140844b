// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Words of the core that the window shows in the player's language. The core
// keeps them in English and uses them as they are; the window looks each one
// up under its context (QCoreApplication::translate(context, text)). The mark
// adds nothing to the text: it tells Qt's lupdate where such words are (it
// reads the mark as QT_TRANSLATE_NOOP, see docs/translating.md).

#define DOZOR_TRANSLATABLE(context, text) text
