/*
 * Builds the fallback description of an object from its address, in angle brackets.
 */
#include <Core/Object.h>

#include <cstdio>
#include <typeinfo>

namespace core {

std::string Object::description() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
    return std::string("<object ") + buf + ">";
}

}
