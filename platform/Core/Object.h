// platform/Core/Object.h
#pragma once
#include <memory>
#include <string>

namespace core {

// Base of the reference-counted objects of the system: held by shared_ptr, described by text ("%@").
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    virtual std::string description() const;
};

}
