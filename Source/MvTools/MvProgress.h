#pragma once

#include "MvCore/MvDefs.h"

// A progress sink. Long operations report the fraction of their work done, normally
// 0..1; the sink at the top of a chain belongs to the host that started the work and
// decides what a report does on which thread.
class MV_EXPORT MvProgress {
public:
    virtual ~MvProgress() = default;
    virtual void SetProgress(double fraction) = 0;
};
