#pragma once

// The names of share-sheet activities, as the platform spells them, for excluding
// activities and for reading which one ran. Only Save to Files, Copy and Open with
// Default App exist on this platform; the others are here so that callers can
// exclude them as they would on the phone. Constants only.

namespace tov {

struct ActivityType {
    static constexpr const char* PostToFacebook = "com.apple.UIKit.activity.PostToFacebook";
    static constexpr const char* PostToTwitter = "com.apple.UIKit.activity.PostToTwitter";
    static constexpr const char* Message = "com.apple.UIKit.activity.Message";
    static constexpr const char* Mail = "com.apple.UIKit.activity.Mail";
    static constexpr const char* Print = "com.apple.UIKit.activity.Print";
    static constexpr const char* CopyToPasteboard = "com.apple.UIKit.activity.CopyToPasteboard";
    static constexpr const char* AssignToContact = "com.apple.UIKit.activity.AssignToContact";
    static constexpr const char* SaveToCameraRoll = "com.apple.UIKit.activity.SaveToCameraRoll";
    static constexpr const char* AddToReadingList = "com.apple.UIKit.activity.AddToReadingList";
    static constexpr const char* AirDrop = "com.apple.UIKit.activity.AirDrop";
    static constexpr const char* OpenInIBooks = "com.apple.UIKit.activity.OpenInIBooks";
    static constexpr const char* MarkupAsPDF = "com.apple.UIKit.activity.MarkupAsPDF";
    static constexpr const char* SaveToFiles = "com.apple.DocumentManagerUICore.SaveToFiles";
    // The desktop's own: hand the file to the program the desktop opens it with.
    static constexpr const char* OpenWithDefaultApp = "org.freedesktop.xdg-open";
};

} // namespace tov
