// Testery/Diagnostic-3939/DAAsset.h
#pragma once
#include <Testery/Diagnostic-3939/DASpecification.h>
#include <string>

// The sprite sheet the test asks the app for: its asset "name" (up to 100 characters) and the size of one
// frame, given in points ("frameWidth", "frameHeight", 0 to 5000) and kept in pixels of the main screen.
class DAAsset : public DASpecification {
public:
    static std::shared_ptr<DAAsset> initWithDictionary(const core::Dictionary& dictionary);

    const std::string& name() const { return m_name; }
    float width() const { return m_width; }
    float height() const { return m_height; }

private:
    std::string m_name;
    float m_width = 0;
    float m_height = 0;
};
