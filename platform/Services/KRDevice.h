// platform/Services/KRDevice.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <memory>
#include <string>

// A companion paired with the watch: its name and the pairing identifier the registry knows it by.
class KRDevice : public core::Object {
public:
    KRDevice(std::string name, std::string pairingID) : m_name(std::move(name)), m_pairingID(std::move(pairingID)) {}

    const std::string& name() const { return m_name; }
    const std::string& pairingID() const { return m_pairingID; }
    core::Dictionary dictionary() const;
    std::string description() const override;

private:
    std::string m_name;
    std::string m_pairingID;
};
