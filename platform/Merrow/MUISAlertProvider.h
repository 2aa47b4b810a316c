// platform/Merrow/MUISAlertProvider.h
#pragma once
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

class MUISAlertProvider;

// The shell's alert host, as an alert provider sees it: it presents and removes the provider's alert
// controllers and answers nothing.
class MUISAlertProviderDelegate {
public:
    virtual ~MUISAlertProviderDelegate() = default;
    virtual void alertProviderRequestActivate(MUISAlertProvider& provider,
                                              const std::shared_ptr<ui::ViewController>& alertController,
                                              bool animated) = 0;
    virtual void alertProviderRequestDeactivate(MUISAlertProvider& provider,
                                                const std::shared_ptr<ui::ViewController>& alertController,
                                                bool animated) = 0;
};

// An object a bundle loaded into the shell offers to show alerts through the host. The host sets itself as
// the delegate (held weakly). The optional operations answer NO / do nothing unless a provider overrides them.
class MUISAlertProvider {
public:
    virtual ~MUISAlertProvider() = default;
    virtual std::shared_ptr<MUISAlertProviderDelegate> alertProviderDelegate() const = 0;
    virtual void setAlertProviderDelegate(std::weak_ptr<MUISAlertProviderDelegate> delegate) = 0;

    virtual bool canOpenURL(const std::string& url) { (void)url; return false; }
    virtual void openURL(const std::string& url) { (void)url; }
};
