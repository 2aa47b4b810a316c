// Diagnostics/Shared/Components/DARegistryNameComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DAComponent.h>
#include <string>
#include <vector>

// A component that is present when the service plane holds an entry named by one of its registry names,
// tried in order.
class DARegistryNameComponent : public DAComponent {
public:
    bool isPresent() override;
    const std::vector<std::string>& registryNames() const { return m_names; }

protected:
    explicit DARegistryNameComponent(std::vector<std::string> names) : m_names(std::move(names)) {}

private:
    const std::vector<std::string> m_names;
};
