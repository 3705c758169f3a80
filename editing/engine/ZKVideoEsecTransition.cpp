/*
 * Factories for transitions, each starting from the defaults of videoTransition, which leaves the
 * duration for the caller to set.
 */
#include "editing/engine/ZKVideoEsecTransition.h"

#include <climits>

std::shared_ptr<ZKVideoEsecTransition> ZKVideoEsecTransition::videoTransition() { return std::make_shared<ZKVideoEsecTransition>(); }

std::shared_ptr<ZKVideoEsecTransition> ZKVideoEsecTransition::disolveTransitionWithCompressVideoDuration(tov::MediaTime duration)
{
    auto transition = videoTransition();
    transition->type = 1;
    transition->duration = duration;
    return transition;
}

std::shared_ptr<ZKVideoEsecTransition> ZKVideoEsecTransition::pushTransitionWithCompressVideoDurationDirection(tov::MediaTime duration, int direction)
{
    auto transition = videoTransition();
    // The type has to be set before the direction, because setDirection looks at it and would
    // store INT_MAX for a type other than 2. Changing the type later does not touch a stored
    // direction.
    transition->type = 2;
    transition->duration = duration;
    transition->setDirection(direction);
    return transition;
}

void ZKVideoEsecTransition::setDirection(int direction) { m_direction = type == 2 ? direction : INT_MAX; }
