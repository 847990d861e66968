// Registration of the vehicle components.
#include "game/vehicles/vehicles.h"

#include "game/vehicles/add_car_col.h"
#include "game/vehicles/car_manager.h"
#include "game/vehicles/car_type.h"
#include "game/vehicles/destroy_after.h"
#include "game/vehicles/money_col.h"
#include "game/vehicles/star_coin_manager.h"

namespace game {

void register_vehicles(lt::Registry& registry) {
    registry.add<StarCoinManager>("StarCoinManager").field("StarImgAnim", &StarCoinManager::StarImgAnim);
    registry.add<MoneyCol>("MoneyCol")
        .field("MoneyValue", &MoneyCol::MoneyValue)
        .size(5)
        .field("starManager", &MoneyCol::starManager);
    registry.add<AddCarCol>("AddCarCol");
    registry.add<DestroyAfter>("DestroyAfter").field("seconds", &DestroyAfter::seconds);
    registry.add<CarType>("CarType")
        .field("carType", &CarType::carType)
        .field("holdPoint", &CarType::holdPoint)
        .field("itemHoldingNo", &CarType::itemHoldingNo)
        .field("EmployeeCapacity", &CarType::EmployeeCapacity)
        .field("EmployeeFull", &CarType::EmployeeFull)
        .field("MoneyValue1", &CarType::MoneyValue1)
        .size(3)
        .field("pointCheck", &CarType::pointCheck)
        .field("checkDistance", &CarType::checkDistance)
        .field("whatIsEmployee", &CarType::whatIsEmployee)
        .field("isTouch", &CarType::isTouch)
        .field("isCarTouch", &CarType::isCarTouch)
        .field("isCarTouch2", &CarType::isCarTouch2)
        .field("anim", &CarType::anim);
    registry.add<CarManager>("CarManager")
        .field("Menus", &CarManager::Menus)
        .size(5)
        .field("MainMenu2", &CarManager::MainMenu2)
        .field("UpdateUI", &CarManager::UpdateUI)
        .field("MainMenu2Elements", &CarManager::MainMenu2Elements)
        .size(3)
        .field("Menus2", &CarManager::Menus2)
        .size(3)
        .field("CurrentMergeV", &CarManager::CurrentMergeV)
        .field("CurrentAddV", &CarManager::CurrentAddV)
        .field("CurrentIncomeV", &CarManager::CurrentIncomeV)
        .field("CurrentAddRoadV", &CarManager::CurrentAddRoadV)
        .field("CurrentNextMapV", &CarManager::CurrentNextMapV)
        .field("addRoadTxt", &CarManager::addRoadTxt)
        .field("AddMax", &CarManager::AddMax)
        .field("ClickHand", &CarManager::ClickHand)
        .field("AddCarCount", &CarManager::AddCarCount)
        .field("isAddCar", &CarManager::isAddCar)
        .field("CarsParent", &CarManager::CarsParent)
        .field("CarPrefab", &CarManager::CarPrefab)
        .size(5)
        .field("CarObjs", &CarManager::CarObjs)
        .size(2)
        .field("Paths", &CarManager::Paths)
        .size(3)
        .field("Levels", &CarManager::Levels)
        .size(3)
        .field("MoneyPoints", &CarManager::MoneyPoints)
        .size(7)
        .field("Queues", &CarManager::Queues)
        .size(3)
        .field("currentPath", &CarManager::currentPath)
        .field("touchCounts", &CarManager::touchCounts)
        .field("isTouch", &CarManager::isTouch)
        .field("CarCount", &CarManager::CarCount)
        .field("CurrentMergeValue", &CarManager::CurrentMergeValue)
        .field("CurrentAddValue", &CarManager::CurrentAddValue)
        .field("CurrentIncomeValue", &CarManager::CurrentIncomeValue)
        .field("CurrentAddRoadValue", &CarManager::CurrentAddRoadValue)
        .field("CurrentNextMapValue", &CarManager::CurrentNextMapValue)
        .field("LapProfit", &CarManager::LapProfit)
        .field("first_road_price", &CarManager::first_road_price)
        .method("addCar", &CarManager::addCar)
        .method("mergeCars", &CarManager::mergeCars)
        .method("addIncome", &CarManager::addIncome)
        .method("addRoad", &CarManager::addRoad)
        .method("nextMap", &CarManager::nextMap)
        .method("SpeedUpFries", &CarManager::SpeedUpFries)
        .method("SpeedUpHamburger", &CarManager::SpeedUpHamburger)
        .method("SpeedUpPizza", &CarManager::SpeedUpPizza)
        .method("openMainMenu2", &CarManager::openMainMenu2)
        .method("closeMainMenu2", &CarManager::closeMainMenu2);
}

}  // namespace game
