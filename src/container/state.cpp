// The program's state, set up as at program start.

#include "container/state.h"

namespace dozor {

TState::TState() : M0CodeBlock(kM0CodeStored) {
  NameCatalogueSlots(Ships);
}

}  // namespace dozor
