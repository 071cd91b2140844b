// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of one run: the document and the save's buffers. One instance
// lives for the whole run of the program; tests make their own. Code that
// needs only the document takes a TDocument; the save takes the document
// and, where it reuses them, the buffers.

#include "container/document.h"
#include "container/save.h"
#include "container/save_buffers.h"

namespace dozor {

struct TState : TDocument, TSaveBuffers {};

}  // namespace dozor
