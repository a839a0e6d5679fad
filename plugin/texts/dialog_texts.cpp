// Dialog text translation.
#include "dialog_texts.h"

void TranslateDialogTexts(HWND) {
    // Not built yet.
}

void FillScopeCombo(HWND) {
    // Not built yet.
}
