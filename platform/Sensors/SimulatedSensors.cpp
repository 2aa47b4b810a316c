/*
 * Brings the shared motion, crown and ambient light sensors into being by asking for each.
 */
#include <Sensors/SimulatedCrown.h>
#include <Sensors/SimulatedMotion.h>
#include <Sensors/SimulatedAmbientLight.h>
#include <Sensors/SimulatedSensors.h>

namespace sensors {

void SimulatedSensors::install()
{
    SimulatedMotion::shared();
    SimulatedCrown::shared();
    SimulatedAmbientLight::shared();
}

}
