#include "menu/UIMenuCtrl.h"

#include "puzzle/PuzzleManager.h"

namespace fp {

// Until the menu shows the unlock condition, a locked choice turns the stage index back into
// the dinosaur index so the menu stays consistent.
void UIMenuCtrl::Popup_Condition() { PuzzleManager::m_Index %= kDinosaurCount; }

}  // namespace fp
