/*
 * Keeps one current-transaction pointer per thread; a Scope saves the previous pointer and
 * restores it when destroyed, so scopes can nest.
 */
#include "platform/photos/internal/ChangeTransaction.h"

namespace tov {

namespace {
thread_local ChangeTransaction* t_current = nullptr;
}

ChangeTransaction* ChangeTransaction::current() { return t_current; }

ChangeTransaction::Scope::Scope(ChangeTransaction& transaction)
    : m_previous(t_current)
{
    t_current = &transaction;
}

ChangeTransaction::Scope::~Scope()
{
    t_current = m_previous;
}

} // namespace tov
