#pragma once

// What privacy asks of the app before its ads may load: outside the region "cn" a
// consent form (the consent manager's), inside it the app-tracking permission, which
// systems from 14.5 on ask for once and earlier ones grant without asking. Stateless
// over the consent manager, the tracking stand-in, the locale and the device; main
// thread only, as the prompts are.

#include <functional>

class ZKPrivacyRules {
public:
    // The locale's region is "cn", in any case.
    static bool isRegionChina();
    // False in the region "cn", where no consent form is asked for.
    static bool shouldShowConsentForm();
    // The system has the tracking prompt and nothing has been answered yet.
    static bool shouldRequestAppTrackingAccess();
    // Calls completion (may be empty) with whether tracking was authorised: at once on
    // a system without the prompt, else with the prompt's answer, on main.
    static void requestAppTrackingAccess(std::function<void(bool authorized)> completion);
    // Outside "cn": consent information was ever obtained; inside: tracking needs no
    // more asking.
    static bool canRequestAds();
};
