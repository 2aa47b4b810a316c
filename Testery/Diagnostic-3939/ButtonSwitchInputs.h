// Testery/Diagnostic-3939/ButtonSwitchInputs.h
#pragma once
#include <Testery/Diagnostic-3939/DAButtonParameters.h>
#include <Testery/Diagnostic-3939/DAButtonSwitchSpecification.h>
#include <Testery/Diagnostic-3939/DASwitchParameters.h>
#include <Vexkit/VKDiagnosticInputs.h>
#include <memory>
#include <string>

// The buttons and switch test's inputs. Predicates: "type" "Button" (identifier "Home", "Sleep",
// "VolumeIncrement", "VolumeDecrement", "Rotack" or "Side") or "Switch" (identifier "Ringer"); specifications:
// the animation's position and sprite sheet; parameters: the button segments or the switch's sequence.
class ButtonSwitchInputs : public VKDiagnosticInputs {
public:
    bool validateAndInitializePredicates(const core::Dictionary& predicates) override;
    bool validateAndInitializeSpecifications(const core::Dictionary& specifications) override;
    bool validateAndInitializeParameters(const core::Dictionary& parameters) override;

    const std::string& type() const { return m_type; }
    const std::string& identifier() const { return m_identifier; }
    bool isSwitchTest() const;
    const std::shared_ptr<DAButtonParameters>& buttonParameters() const { return m_buttonParameters; }
    const std::shared_ptr<DASwitchParameters>& switchParameters() const { return m_switchParameters; }
    // The parameters of the test's kind (none for another type).
    std::shared_ptr<DAParameters> parameterRecord() const;
    const std::shared_ptr<DAButtonSwitchSpecification>& buttonSwitchSpecification() const { return m_specification; }

    const core::Dictionary& predicates() const { return m_predicates; }
    const core::Dictionary& specifications() const { return m_specifications; }
    const core::Dictionary& parameters() const { return m_parameters; }

private:
    std::string m_type;
    std::string m_identifier;
    std::shared_ptr<DAButtonParameters> m_buttonParameters;
    std::shared_ptr<DASwitchParameters> m_switchParameters;
    std::shared_ptr<DAButtonSwitchSpecification> m_specification;
    core::Dictionary m_predicates;
    core::Dictionary m_specifications;
    core::Dictionary m_parameters;
};
