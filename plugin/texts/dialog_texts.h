// The dialog's texts in the host's user language.
#pragma once
#include <windows.h>

// Replaces the template texts of the controls by their translations.
void TranslateDialogTexts(HWND window);
// Fills the scope combo box with the seven translated scope names.
void FillScopeCombo(HWND window);
