// Every scene transition in one include: fade (through black or a colour) and slide-in from the
// right. Each class has its own header.
#pragma once

#include "engine/core/transition_fade.h"
#include "engine/core/transition_scene.h"
#include "engine/core/transition_slide_in_r.h"
