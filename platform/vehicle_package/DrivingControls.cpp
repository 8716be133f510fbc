/*
 * Turns the state of on-screen pedals, buttons and wheel into steering and pedal values that
 * VehicleController reads each physics step. The scheme is one static value, so every instance
 * picks up a switch at its next update. Wheel state passes from setWheelAngle, through
 * releaseWheel, to the spring-back in update.
 */
#include "platform/vehicle_package/DrivingControls.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/vehicle_package/PackageCalls.h"

namespace lh {

namespace {
const char* schemeName(DrivingScheme s) {
    return s == DrivingScheme::Buttons ? "Buttons" : "SteeringWheel";
}
} // namespace

void DrivingControls::setScheme(DrivingScheme s) {
    scheme = s;
    recordPackageCall("setScheme", schemeName(s));
}

// An unknown name is logged and leaves the scheme as it was.
void DrivingControls::useScheme(std::string name) {
    if (name == "Buttons")
        setScheme(DrivingScheme::Buttons);
    else if (name == "SteeringWheel")
        setScheme(DrivingScheme::SteeringWheel);
    else
        Log::error("DrivingControls.useScheme: unknown scheme \"" + name + "\"");
}

// With a lock of 450, a wheel at 225 degrees gives 0.5, and a lock of 0 gives 0 instead of a
// division by zero. Left and right pressed together cancel out.
float DrivingControls::steerInput() const {
    if (scheme == DrivingScheme::SteeringWheel)
        return wheelLock > 0 ? clamp(wheelAngle / wheelLock, -1.0f, 1.0f) : 0.0f;
    return (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
}

void DrivingControls::setWheelAngle(float degrees) {
    wheelAngle = clamp(degrees, -wheelLock, wheelLock);
    wheelHeld = true;
}

void DrivingControls::releaseWheel() {
    wheelHeld = false;
}

void DrivingControls::update() {
    bool buttons = scheme == DrivingScheme::Buttons;
    if (SceneObject* p = buttonsPanel.get()) p->setActive(buttons);
    if (SceneObject* p = wheelPanel.get()) p->setActive(!buttons);
    // A held wheel stays where it was put; released at 450 degrees, it takes 450 / 720 = 0.625 s
    // to centre.
    if (!wheelHeld)
        wheelAngle = moveTowards(wheelAngle, 0, wheelReturnSpeed * engine().time.deltaTime());
}

// Clears whatever was pressed, so no pedal or button is still held when the controls come back.
void DrivingControls::onDisable() {
    accelerator = brakePedal = left = right = wheelHeld = false;
    wheelAngle = 0;
}

void DrivingControls::reflect(TypeBuilder<DrivingControls>& b) {
    b.field<&DrivingControls::scheme>() // 0 Buttons, 1 SteeringWheel
        .field<&DrivingControls::buttonsPanel>()
        .field<&DrivingControls::wheelPanel>()
        .field<&DrivingControls::wheelLock>()
        .field<&DrivingControls::wheelReturnSpeed>()
        .field<&DrivingControls::accelerator>()
        .field<&DrivingControls::brakePedal>()
        .field<&DrivingControls::left>()
        .field<&DrivingControls::right>()
        .field<&DrivingControls::wheelAngle>()
        .unit("deg")
        .state()
        .field<&DrivingControls::wheelHeld>()
        .state();
    b.op<&DrivingControls::setWheelAngle>()
        .op<&DrivingControls::releaseWheel>()
        .op<&DrivingControls::useScheme>();
}

} // namespace lh
