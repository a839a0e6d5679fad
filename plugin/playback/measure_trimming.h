// Empty measures trimmed off both ends of a range before it is played.
#pragma once
#include <stdint.h>

// True when the staff in that slot holds no music in that measure; shows the progress text.
bool MeasureIsEmpty(uint16_t iuList, int16_t slot, int16_t measure, const char* label);

// Measures are 16-bit, but the results for a range without music (stop + 1, start - 1) are kept
// in 32 bits: at 32767 and -32768 they would wrap back into the range.
// Start becomes the first measure with music, or stop + 1.
void AdjustFirstMeasure(int32_t* start, int32_t stop, int16_t staff, uint16_t iuList);
// Stop becomes the last measure with music, or start - 1.
void AdjustLastMeasure(int32_t* stop, int32_t start, int16_t staff, uint16_t iuList);
