#pragma once
// The processor's parameter table: the potentiometer records in parameter order,
// followed by the eight curve descriptors.
#include "framework/potentiometer.h"
#include "source/curves/curveparams.h"

#include <vector>

struct pluginparams
{
    std::vector<potentiometer> pots;
    std::vector<curveparams> curves;
};
