/*
 * Hands out the shared simulated crown's optical sensor as the default device.
 */
#include <Sensors/SimulatedCrown.h>
#include <Sensors/TKManager.h>

std::shared_ptr<TKDevice> TKManager::defaultDevice()
{
    return sensors::SimulatedCrown::shared()->opticalSensor();
}
