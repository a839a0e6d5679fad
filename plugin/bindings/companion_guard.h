// Shared by the handshake and the wrappers: argument cells at the widths the companion reads,
// yes/no answers, and the version check of the second-tier functions.
#pragma once
#include <stdint.h>

#include "bindings/companion_api.h"

inline Cell Cell8(int32_t value) { return static_cast<uint8_t>(value); }
inline Cell Cell8Signed(int32_t value) { return static_cast<Cell>(static_cast<int32_t>(static_cast<int8_t>(value))); }
inline Cell Cell16(int32_t value) { return static_cast<uint16_t>(value); }
inline Cell Cell32(int32_t value) { return static_cast<Cell>(value); }
inline bool Yes(int32_t answer) { return (answer & 0xFFFF) != 0; }

// Warns when the requested version is below 2; the caller goes on with its call.
void CheckRequestedVersion();
