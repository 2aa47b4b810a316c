// platform/Services/VuroVirtualDisplaySession.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// Option keys of a remote virtual-display (screen recording) session.
inline constexpr const char* kVuroSessionOptionSinkType = "SinkType";                 // "filewriter"
inline constexpr const char* kVuroSessionOptionDestination = "Destination";           // data: UTF-8 watch path
inline constexpr const char* kVuroSessionOptionEncodeSettings = "EncodeSettings";     // dictionary
inline constexpr const char* kVuroEncodeSettingEncoderUsage = "EncoderUsage";          // "standard"
inline constexpr const char* kVuroEncodeSettingDefaultBitRate = "DefaultBitRate";      // 32-bit integer
inline constexpr const char* kVuroSessionOptionDeviceInfo = "DeviceInfo";             // dictionary
inline constexpr const char* kVuroDeviceInfoDisplayWidth = "DisplayWidth";             // real, pixels
inline constexpr const char* kVuroDeviceInfoDisplayHeight = "DisplayHeight";           // real, pixels
inline constexpr const char* kVuroSessionOptionScreenPriority = "ScreenPriority";     // integer

// Status codes of the recording service.
inline constexpr int32_t kVuroErrorBadOptions = -12780;
inline constexpr int32_t kVuroErrorUnsupported = -12782;        // the session lacks the operation
inline constexpr int32_t kVuroErrorSessionInProgress = -12073;  // another screen session is running
inline constexpr int32_t kVuroErrorWriteFailed = -12913;

// A screen recording of the main display into a file. One screen session can run on the watch at a time; a
// start while another runs completes with -12073. Stopping writes the recording into the destination file,
// which must already exist as a regular file (it is never created here, and a link is not followed).
class VuroVirtualDisplaySession {
public:
    using StartCompletion = std::function<void(int32_t)>;

    virtual ~VuroVirtualDisplaySession();
    virtual bool hasStartOperation() const { return true; }
    virtual bool hasStopOperation() const { return true; }
    // Starts; the completion follows on a global queue with 0 or an error code.
    virtual int32_t start(const core::Dictionary& options, StartCompletion completion);
    virtual void stop();
    bool isRunning() const;
    int32_t lastStopStatus() const;

    static bool isAnySessionRunning();
    static void resetForTesting();

private:
    mutable std::mutex m_mutex;
    bool m_running = false;
    std::string m_destination;
    int32_t m_stopStatus = 0;
};

// Creates a session for the options: 0 and the session, or kVuroErrorBadOptions when the sink or destination
// is missing or not of the expected kind.
int32_t VuroVirtualDisplaySessionRemoteCreate(const core::Dictionary& options,
                                              std::shared_ptr<VuroVirtualDisplaySession>* session);

// Whether the video encoding service's H.264 encoder handles 1920x1080 at 60 frames per second (the device
// answer "H264Encoder1080p60", NO when absent).
bool VuroEncoderSupportsH264At1080p60();
