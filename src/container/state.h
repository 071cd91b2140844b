// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of one run: the document and the save's scratch buffers. One
// instance lives for the whole run of the program; tests make their own.
// Code that needs only the document takes a TDocument.

#include "container/document.h"
#include "container/save.h"

namespace dozor {

struct TState : TDocument, TSaveBuffers {};

}  // namespace dozor
