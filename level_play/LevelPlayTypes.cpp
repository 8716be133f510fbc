/*
 * Puts the component types of a level run into the shared TypeRegistry, each under a string equal
 * to its class name. Each type needs its header included above as well as its add line below.
 */
#include "level_play/LevelPlayTypes.h"
#include "platform/core/Engine.h"

#include "level_play/CameraCue.h"
#include "level_play/CarTransportRamp.h"
#include "level_play/Confetti.h"
#include "level_play/CutScene_MovieManager.h"
#include "level_play/Driver_Script.h"
#include "level_play/DrivingRoute.h"
#include "level_play/GamePlayManager.h"
#include "level_play/LM_BranticTruck.h"
#include "level_play/LevelPlace.h"
#include "level_play/LevelShot.h"
#include "level_play/Level_NO_Script.h"
#include "level_play/Objective.h"
#include "level_play/RouteArrows.h"
#include "level_play/Shuttle.h"
#include "level_play/TextTypeWritter.h"
#include "level_play/TruckFailWatch.h"
#include "level_play/Truck_Collision.h"
#include "level_play/Truck_Loader.h"

namespace lh {

// TypeRegistry::get() is taken by reference, so the entries go into the same registry that
// registerPlatformTypes() fills.
void registerLevelPlayTypes() {
    auto& r = TypeRegistry::get();
    // The string is separate from the type: renaming the class does not change the name it is
    // registered under.
    r.add<Truck_Loader>("Truck_Loader");
    r.add<Truck_Collision>("Truck_Collision");
    r.add<LM_BranticTruck>("LM_BranticTruck");
    r.add<Level_NO_Script>("Level_NO_Script");
    r.add<GamePlayManager>("GamePlayManager");
    r.add<CutScene_MovieManager>("CutScene_MovieManager");
    r.add<Objective>("Objective");
    // The spelling is part of the registered name.
    r.add<TextTypeWritter>("TextTypeWritter");
    r.add<Driver_Script>("Driver_Script");
    r.add<TruckFailWatch>("TruckFailWatch");
    r.add<DrivingRoute>("DrivingRoute");
    r.add<RouteArrows>("RouteArrows");
    r.add<LevelShot>("LevelShot");
    r.add<LevelPlace>("LevelPlace");
    r.add<CameraCue>("CameraCue");
    r.add<CarTransportRamp>("CarTransportRamp");
    r.add<Shuttle>("Shuttle");
    r.add<Confetti>("Confetti");
}

} // namespace lh
