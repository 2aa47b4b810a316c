// platform/Vexkit/VKDiagnosticInputs.h
#pragma once
#include <Core/Value.h>

// A test's inputs object. The runtime calls the three validators in this order: predicates, specifications,
// parameters, each with the dictionary of that name (empty when the host gave none); a later one may rely on
// what an earlier one stored. A test overrides the ones it needs; the others accept anything.
class VKDiagnosticInputs {
public:
    virtual ~VKDiagnosticInputs() = default;
    virtual bool validateAndInitializePredicates(const core::Dictionary& predicates)
    {
        (void)predicates;
        return true;
    }
    virtual bool validateAndInitializeSpecifications(const core::Dictionary& specifications)
    {
        (void)specifications;
        return true;
    }
    virtual bool validateAndInitializeParameters(const core::Dictionary& parameters)
    {
        (void)parameters;
        return true;
    }
};

// The inputs of a test that takes none.
class VKNoInputs final : public VKDiagnosticInputs {};
