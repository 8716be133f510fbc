#include "level_play/LevelPlayTypes.h"
#include "platform/core/Engine.h"

#include "level_play/CutScene_MovieManager.h"
#include "level_play/Driver_Script.h"
#include "level_play/GamePlayManager.h"
#include "level_play/LM_BranticTruck.h"
#include "level_play/Level_NO_Script.h"
#include "level_play/Objective.h"
#include "level_play/TextTypeWritter.h"
#include "level_play/TruckFailWatch.h"
#include "level_play/Truck_Collision.h"
#include "level_play/Truck_Loader.h"

namespace lh {

void registerLevelPlayTypes() {
    auto& r = TypeRegistry::get();
    r.add<Truck_Loader>();
    r.add<Truck_Collision>();
    r.add<LM_BranticTruck>();
    r.add<Level_NO_Script>();
    r.add<GamePlayManager>();
    r.add<CutScene_MovieManager>();
    r.add<Objective>();
    r.add<TextTypeWritter>();
    r.add<Driver_Script>();
    r.add<TruckFailWatch>();
}

} // namespace lh
