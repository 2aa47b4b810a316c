/*
 * Works out where sound goes from two pieces of state under one mutex: the output of the picked
 * route and a list of plugged-in wired ports, newest last. A profile fills both through the public
 * setters, and currentRoute reads them afresh on each call, so unplugging a port needs no extra
 * step to return to the earlier output.
 */
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Radios/AudioSession.h>
#include <algorithm>

namespace radios {

namespace {
hw::SharedInstance<AudioSession>& instance()
{
    static hw::SharedInstance<AudioSession> shared;
    return shared;
}

// The output of one route of the "audio" section (whose other keys the route table of the quick settings reads).
AudioSessionPortDescription routeOutput(const hw::ProfileNode& route)
{
    // A route without a name is called "Speaker", even a Bluetooth one. Below, a stated "portType"
    // wins over "bluetoothDevice", whose mere presence decides, whatever its value.
    std::string name = route.has("name") ? route.member("name").string() : "Speaker";
    if (auto type = route.optionalMember("portType"))
        return {type->string(), name};
    if (route.has("bluetoothDevice"))
        return {kAudioSessionPortBluetoothA2DP, name};
    return {kAudioSessionPortBuiltInSpeaker, name};
}
}

std::shared_ptr<AudioSession> AudioSession::sharedInstance()
{
    return instance().get();
}

void AudioSession::setShared(std::shared_ptr<AudioSession> session)
{
    instance().set(std::move(session));
}

std::shared_ptr<AudioSession> AudioSession::create()
{
    return std::make_shared<AudioSession>();
}

std::shared_ptr<AudioSession> AudioSession::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "audio", error, make, [&](auto& session, const hw::ProfileNode& section) {
        section.allowOnly({"routes", "plugged"});
        if (auto routes = section.optionalMember("routes"))
            routes->forEachElement([&](const hw::ProfileNode& route) {
                route.allowOnly({"name", "speaker", "systemRoute", "bluetoothDevice", "picked", "pick", "pickDelay",
                                 "portType"});
                // With several picked routes the last one in the list stays, as each call
                // overwrites the output.
                if (route.has("picked") && route.member("picked").boolean())
                    session->setRouteOutput(routeOutput(route));
            });
        if (auto plugged = section.optionalMember("plugged"))
            plugged->forEachElement([&](const hw::ProfileNode& port) {
                port.allowOnly({"portType", "name"});
                std::string type = port.member("portType").string();
                if (type != kAudioSessionPortHeadphones && type != kAudioSessionPortLineOut)
                    port.fail("expected a wired port: \"Headphones\" or \"LineOut\"");
                // Ports are plugged in by list order, so the last one in the profile has the
                // route.
                session->plugIn({type, port.has("name") ? port.member("name").string() : type});
            });
    });
}

AudioSessionRouteDescription AudioSession::currentRoute() const
{
    std::lock_guard lock(m_mutex);
    // With headphones and then line out plugged in this gives "LineOut"; pulling that gives
    // "Headphones", and pulling both gives the picked route's output.
    if (!m_plugged.empty())
        return {{m_plugged.back()}};
    return {{m_routeOutput}};
}

void AudioSession::setRouteOutput(AudioSessionPortDescription output)
{
    std::lock_guard lock(m_mutex);
    m_routeOutput = std::move(output);
}

void AudioSession::plugIn(AudioSessionPortDescription port)
{
    std::lock_guard lock(m_mutex);
    // Erasing before adding keeps one entry per type and makes a port that is plugged in again the
    // newest. The comparison reads port, so the move has to come after it.
    std::erase_if(m_plugged, [&](const AudioSessionPortDescription& p) { return p.portType == port.portType; });
    m_plugged.push_back(std::move(port));
}

bool AudioSession::unplug(const std::string& portType)
{
    std::lock_guard lock(m_mutex);
    return std::erase_if(m_plugged, [&](const AudioSessionPortDescription& p) { return p.portType == portType; }) > 0;
}

}
