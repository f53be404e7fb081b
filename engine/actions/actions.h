// Every action of the engine in one include, for screens that use several.
// Each class has its own header in this folder.
#pragma once

#include "engine/actions/action.h"
#include "engine/actions/action_manager.h"
#include "engine/actions/call_func.h"
#include "engine/actions/call_func_n.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/fade_in.h"
#include "engine/actions/fade_out.h"
#include "engine/actions/fade_to.h"
#include "engine/actions/finite_time_action.h"
#include "engine/actions/move_by.h"
#include "engine/actions/move_to.h"
#include "engine/actions/progress_from_to.h"
#include "engine/actions/progress_to.h"
#include "engine/actions/repeat.h"
#include "engine/actions/repeat_forever.h"
#include "engine/actions/rotate_by.h"
#include "engine/actions/rotate_to.h"
#include "engine/actions/scale_to.h"
#include "engine/actions/sequence.h"
#include "engine/actions/spawn.h"
