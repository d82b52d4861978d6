// One stored program: 21 normalised values in record order and a name.
#pragma once

#include "params/parameters.h"
#include "platform/vst2/relaxed.h"

struct AGainProgram {
    AGainProgram();

    // Written by the host's threads and by the engine's learning on the audio thread.
    Relaxed<float> value[kNumProgramFields];
    char name[24];  // at most 23 characters and the terminator
};
