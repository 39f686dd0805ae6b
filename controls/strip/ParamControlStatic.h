#pragma once

#include "controls/strip/ParamControlBase.h"

namespace cmn
{

/** A lamp: shows whichever frame its owner selects and takes no input. */
class ParamControlStatic : public ParamControlBase
{
public:
    using ParamControlBase::ParamControlBase;

    /** Shows frame min (n, frames - 1); a negative result paints blue. */
    void setFrame (int n);
};

} // namespace cmn
