// Process entry of the app.

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

int main(int, char**)
{
    tov::RunLoop::main().bindToCurrentThread();
    tov::logLine("tovanique: starting");
    return 0;
}
