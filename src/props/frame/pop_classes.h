#pragma once
// Pop-ups built by an activity folder make themselves known here, as its pages do with
// `KXJHPageClasses`, so that the mall's view factories make them without linking the activity.
// Until one registers, the frame's factory passes the request on. Main queue only.
#include <functional>
#include <memory>

#include "props/core/props_windows.h"

class KXJHPopClasses {
public:
    using LimitBuyMaker = std::function<std::shared_ptr<KXJHLimitBuyPop>()>;
    using LimitTimeMaker = std::function<std::shared_ptr<KXJHLimitTimePop>()>;

    // A later registration replaces the earlier.
    static void registerLimitBuyPop(LimitBuyMaker maker);
    static void registerLimitTimePop(LimitTimeMaker maker);
    // The registered maker's pop-up; null when none has registered.
    static std::shared_ptr<KXJHLimitBuyPop> makeLimitBuyPop();
    static std::shared_ptr<KXJHLimitTimePop> makeLimitTimePop();
    static void resetForTesting();
};
