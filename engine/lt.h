// What a game component needs of the engine, in one include.
#pragma once

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/data/registry.h"
#include "engine/run/scene_manager.h"
#include "engine/seq/sequence.h"
#include "engine/store/store.h"
