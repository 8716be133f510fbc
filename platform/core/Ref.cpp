/*
 * Throws MissingReference with a fixed message that omits the type name.
 */
#include "platform/core/Ref.h"

namespace lh {

void throwMissingReference(const char* typeName) {
    (void)typeName;
    throw MissingReference("a reference is unset or its target was destroyed");
}

} // namespace lh
