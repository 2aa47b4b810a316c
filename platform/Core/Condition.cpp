/*
 * Creates the object with plain new because the private constructor rules out make_shared.
 */
#include <Core/Condition.h>

namespace core {

std::shared_ptr<Condition> Condition::create() { return std::shared_ptr<Condition>(new Condition); }

}
