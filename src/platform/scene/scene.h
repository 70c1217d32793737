// Every public header of the scene library, for code that uses most of it.
#pragma once
#include "platform/scene/actor.h"
#include "platform/scene/actor_proxy.h"
#include "platform/scene/animation.h"
#include "platform/scene/cadencer.h"
#include "platform/scene/freeform.h"
#include "platform/scene/image.h"
#include "platform/scene/material.h"
#include "platform/scene/node.h"
#include "platform/scene/objects.h"
#include "platform/scene/sound.h"
#include "platform/scene/sprites.h"
