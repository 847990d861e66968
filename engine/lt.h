// What a game component needs of the engine, in one include.
#pragma once

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/seq/sequence.h"
#include "engine/store/store.h"
#include "engine/world/component.h"
#include "engine/world/object.h"
#include "engine/world/registry.h"
#include "engine/world/scene_manager.h"
#include "engine/world/world.h"
