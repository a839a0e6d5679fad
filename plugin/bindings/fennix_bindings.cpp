// The binding table itself and its lookup names, generated from the one list in the header.
#include "bindings/fennix_bindings.h"

FennixBindings gFennix;

const char* const kFennixLookupNames[kFennixBindingCount] = {
#define FENNIX_BINDING_NAME(order, name, type) "p" #name,
    FENNIX_BINDING_LIST(FENNIX_BINDING_NAME)
#undef FENNIX_BINDING_NAME
};
