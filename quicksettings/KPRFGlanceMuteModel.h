// quicksettings/KPRFGlanceMuteModel.h
#pragma once
#include <Core/Object.h>
#include <memory>

class KPRFGlanceMuteModel;

class KPRFGlanceMuteModelDelegate {
public:
    virtual ~KPRFGlanceMuteModelDelegate() = default;
    virtual void muteModelDidChangeState(KPRFGlanceMuteModel& model) = 0;
};

// Silent mode, through the system-wide ringer state: setting it writes the state and posts the name; the
// model's own state follows only when the post comes back. Main thread only.
class KPRFGlanceMuteModel : public core::Object {
public:
    static std::shared_ptr<KPRFGlanceMuteModel> create();   // init
    ~KPRFGlanceMuteModel() override;

    bool isMuted() const { return m_systemMuted; }
    void setMuted(bool muted);
    std::shared_ptr<KPRFGlanceMuteModelDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KPRFGlanceMuteModelDelegate> d) { m_delegate = std::move(d); }
    bool isRegistered() const { return m_notifyToken != -1; }

    void _ringerStateChanged();
    bool _isRingerStateMuted() const;
    void _setSystemMuted(bool muted);

private:
    void registerForRinger();

    int m_notifyToken = -1;
    bool m_systemMuted = false;
    std::weak_ptr<KPRFGlanceMuteModelDelegate> m_delegate;
};
