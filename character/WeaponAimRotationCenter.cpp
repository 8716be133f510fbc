/*
 * Keeps five parallel lists in which one index stands for one hand position. start() records the
 * resting local poses from the scene objects, while the two authoring calls add or drop an index
 * across the lists together and then refresh the count.
 */
#include "character/WeaponAimRotationCenter.h"

#include "platform/core/Engine.h"

namespace lh {

void WeaponAimRotationCenter::reflect(TypeBuilder<WeaponAimRotationCenter>& b) {
    using W = WeaponAimRotationCenter;
    b.field<&W::WeaponPositionsLengh>()
        .field<&W::WeaponPositionName>()
        .field<&W::WeaponPositionTransform>()
        .field<&W::ID>()
        .field<&W::_storedLocalPositions>()
        .state()
        .field<&W::_storedLocalRotations>()
        .state();
    b.op<&W::StoreLocalTransform>()
        .op<&W::CreateWeaponPositionReference>()
        .op<&W::RemoveWeaponPositionReference>();
}

void WeaponAimRotationCenter::start() {
    StoreLocalTransform();
}

void WeaponAimRotationCenter::StoreLocalTransform() {
    const size_t n = WeaponPositionTransform.size();
    if (_storedLocalPositions.size() < n) _storedLocalPositions.resize(n);
    if (_storedLocalRotations.size() < n) _storedLocalRotations.resize(n, Quat::identity());
    for (size_t i = 0; i < n; ++i) {
        SceneObject* t = WeaponPositionTransform[i].get();
        // The first empty reference ends the pass, so entries from there on keep whatever pose was
        // stored before.
        if (!t) break;
        _storedLocalPositions[i] = t->localPosition();
        _storedLocalRotations[i] = t->localRotation();
    }
}

void WeaponAimRotationCenter::CreateWeaponPositionReference(std::string name) {
    SceneObject& t = engine().createObject(name, &object());
    WeaponPositionName.push_back(std::move(name));
    WeaponPositionTransform.push_back(&t);
    // Computed after the push, so it is the new entry's own index: with two positions present, the
    // third gets 3 - 1 = 2.
    ID.push_back(int(WeaponPositionTransform.size()) - 1);
    _storedLocalPositions.push_back(t.localPosition());
    _storedLocalRotations.push_back(t.localRotation());
    WeaponPositionsLengh = int(WeaponPositionTransform.size());
}

void WeaponAimRotationCenter::RemoveWeaponPositionReference(int index) {
    if (index < 0 || size_t(index) >= WeaponPositionTransform.size()) return;
    auto erase = [index](auto& list) {
        // The index was checked against the object list alone; a list too short to hold it is left
        // as it is.
        if (size_t(index) < list.size()) list.erase(list.begin() + index);
    };
    // Comes before the erasing, which drops the reference used here to reach the child.
    if (SceneObject* t = WeaponPositionTransform[size_t(index)].get()) engine().destroy(*t);
    erase(WeaponPositionName);
    erase(WeaponPositionTransform);
    erase(ID);
    erase(_storedLocalPositions);
    erase(_storedLocalRotations);
    WeaponPositionsLengh = int(WeaponPositionTransform.size());
}

} // namespace lh
