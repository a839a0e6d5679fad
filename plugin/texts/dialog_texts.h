// The dialog's texts in the host's user language.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "texts/text_tables.h"

// Replaces the template texts of the controls by their translations.
void TranslateDialogTexts(HWND window);
// Fills the scope combo box with the seven translated scope names.
void FillScopeCombo(HWND window);
// A text table's text in the user's language; the text belongs to the companion.
const char* TableText(const TextTableEntry* table, int16_t count = kTextTableEntries);
