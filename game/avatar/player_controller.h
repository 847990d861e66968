// The avatar component: the player state record every manager steers by (where the run stands,
// whether the avatar is busy at a control point, the map's stage), the avatar's declared set-up,
// the reset of the finish keys at scene start and the freeze at the end of a run.
#pragma once

#include "engine/lt.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "game/base/player_record.h"

namespace game {

class PathFollower;

// The record itself (playerstate, playerstatus, stageLevel) is the PlayerRecord it is.
class PlayerController : public PlayerRecord {
public:
    enum class enumFoot { Left = 0, Right = 1 };

    // Footprint, cargo and motion set-up: part of the avatar's declared shape, filled by scene
    // authors; the game itself reads none of it.
    float FootprintSpacer = 1.0f;
    lt::TemplateRef LeftPrefab, RightPrefab;
    bool TouchingGround = false;
    lt::Ref<lt::ParticleSystem> FootstepSmoke;
    lt::ObjectRef mValue, CargoPoint, StackBalance, CargoObj;
    int cargoCount = 12;
    int cargoCapacity = 36;
    lt::ObjectRef coinsManager;  // the scene object of the coin flight manager
    float speed = 1.0f;
    float gravity = -9.81f;
    lt::vec3 velocity{0.0f};
    lt::vec3 walkPoint{0.0f};
    float walkPointRange = 0.0f;
    float movementDelay = 0.25f;
    // Carrying something: picks the carrying animations of the stick; PlayerRotation clears it.
    bool isHold = false;

    void on_start() override;
    void on_update() override;
    void on_destroy() override;

    static void bind(lt::Registry& registry);

private:
    // Stops everything that could still move the avatar once the run is over.
    void freeze();
    void kill_own_tweens();

    lt::Ref<lt::Rigidbody> rb;
    lt::vec3 LastFootprint{0.0f};
    enumFoot WhichFoot = enumFoot::Left;
    lt::Ref<lt::CharacterController> controller;
    lt::Ref<PathFollower> pathFollower;
    float minRotation = 0.0f, maxRotation = 0.0f;
    lt::vec3 currentRotation{0.0f};
    float vMil = 0.0f;
};

}  // namespace game
