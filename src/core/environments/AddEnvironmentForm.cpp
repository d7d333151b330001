/*
 * Holds what the user types and runs one add at a time against the bound environments. The add
 * goes through a coroutine that outlasts the form if need be and reports back only while the form
 * exists. Whether adding is possible is computed on demand from the address and the busy flag, so
 * the setters of both compare it before and after their change to know when to signal.
 */
#include "environments/AddEnvironmentForm.h"

#include "environments/EnvironmentActions.h"
#include "environments/Environments.h"

namespace ostrel {

AddEnvironmentForm::AddEnvironmentForm(QObject* parent)
    : QObject(parent)
{
}

Environments* AddEnvironmentForm::environments() const
{
    return m_environments;
}

void AddEnvironmentForm::setEnvironments(Environments* environments)
{
    if (m_environments == environments)
        return;
    m_environments = environments;
    emit environmentsChanged();
}

void AddEnvironmentForm::setAddress(const QString& address)
{
    if (m_address == address)
        return;
    // Must be read before the address changes. Going from blank to filled signals once; typing
    // further characters does not.
    const bool could = canAdd();
    m_address = address;
    emit addressChanged();
    if (could != canAdd())
        emit canAddChanged();
}

void AddEnvironmentForm::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

bool AddEnvironmentForm::canAdd() const
{
    return !m_busy && !isBlankAddress(m_address);
}

void AddEnvironmentForm::add()
{
    if (!canAdd() || !m_environments)
        return;
    // Comes before perform, so another add during the request stops at canAdd.
    setBusy(true);
    setError({});
    perform(m_address, m_name);
}

QString AddEnvironmentForm::footer() const
{
    return QStringLiteral("The address the other computer’s Ostrel is reachable at from this device, such as its Tailscale "
                          "address. That computer shows it in Ostrel’s Settings, under Server. Its agents, chats and "
                          "Workspace stay on that computer, apart from the ones here.");
}

// The texts are taken by value: the coroutine owns its copies, and edits made in the fields
// meanwhile do not reach the running add.
QCoro::Task<> AddEnvironmentForm::perform(QString address, QString name)
{
    QPointer<AddEnvironmentForm> self(this);
    // The environments outlive every form; an add goes on when the form goes.
    auto added = co_await m_environments->add(std::move(address), std::move(name));
    // From here on the form may be gone, and touching a member without this check would use freed
    // memory.
    if (!self)
        co_return;
    if (added) {
        emit finished();
    } else {
        setError(added.error().message);
    }
    setBusy(false);
}

void AddEnvironmentForm::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    const bool could = canAdd();
    m_busy = busy;
    emit busyChanged();
    if (could != canAdd())
        emit canAddChanged();
}

void AddEnvironmentForm::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace ostrel
