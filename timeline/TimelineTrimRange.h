#pragma once

// One trim range in seconds, as the shared container answers it; each family
// hands it out under its own name.

struct TimelineTrimRange {
    double start { 0 };
    double end { 0 };
};
