/*
 * Lets a finding of the screen audit pass when one table entry agrees with its check, its screen
 * and its view or one of that view's ancestors.
 */
#include "app/AuditExceptions.h"

#include "platform/ui/View.h"

#include <string>

namespace {

bool namesViewOrAncestor(const tov::View& view, const std::string& name)
{
    for (const tov::View* current = &view; current; current = current->superview().get()) {
        if (current->className() == name || current->accessibilityIdentifier == name)
            return true;
    }
    return false;
}

}

const std::vector<AuditExceptions::Entry>& AuditExceptions::table()
{
    using Check = tov::ScreenAudit::Check;
    static const std::vector<Entry> entries {
        { Check::Clipped, "*", "prompt.message",
            "a service page with fields (the mail composer) heads them with the message's first two lines; the fields hold "
            "the rest" },
    };
    return entries;
}

bool AuditExceptions::accepts(const tov::ScreenAudit::Finding& finding)
{
    // A finding without a view can't be matched to an entry, so it is never accepted.
    if (!finding.subject)
        return false;
    for (const Entry& entry : table()) {
        if (entry.check != finding.check)
            continue;
        // The std::string makes this compare the text; two character pointers would compare
        // addresses.
        if (std::string(entry.screen) != "*" && entry.screen != finding.screen)
            continue;
        if (namesViewOrAncestor(*finding.subject, entry.view))
            return true;
    }
    return false;
}
