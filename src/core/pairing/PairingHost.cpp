/*
 * Drives the host side of pairing as a state machine in m_step, fed by the broker's answers and
 * announced through changed(). startPairing makes a code and starts watch, which polls and passes
 * statuses to apply. apply moves the step to comparing, and approve takes it on to confirming and
 * paired. m_watchGeneration ties a running watch to its code: raising it makes the older loop stop
 * at its next check. After a broker call, the coroutines reach the host through a QPointer,
 * because it may be gone by then.
 */
#include "pairing/PairingHost.h"

#include "pairing/DevicePairingFlow.h"

namespace ostrel {

PairingHost::PairingHost(std::shared_ptr<DeviceBroker> broker, Pause pause, QObject* parent)
    : QObject(parent), m_broker(std::move(broker)), m_pause(pause ? std::move(pause) : Pause(&DevicePairingFlow::timerPause))
{
}

PairingHost::~PairingHost()
{
    stopWatch();
}

void PairingHost::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = std::move(step);
    emit changed();
}

void PairingHost::setProblem(std::optional<QString> problem)
{
    if (m_problem == problem)
        return;
    m_problem = std::move(problem);
    emit changed();
}

void PairingHost::setNote(std::optional<QString> note)
{
    if (m_note == note)
        return;
    m_note = std::move(note);
    emit changed();
}

// Cancellation is tested first and leaves m_unreachable as it was. Any other answered failure
// clears it, since the broker did reply.
void PairingHost::report(const BrokerCallFailure& failure, const QString& fallback)
{
    if (failure.canceled) {
        m_note = fallback;
    } else if (failure.unreachable) {
        m_unreachable = true;
    } else {
        m_unreachable = false;
        m_problem = failure.message;
    }
    emit changed();
}

// Raising the generation is what ends the loop; m_watching only reports it. The answer to a poll
// already sent is then ignored.
void PairingHost::stopWatch()
{
    ++m_watchGeneration;
    m_watching = false;
}

bool PairingHost::watchGoesOn(const QPointer<PairingHost>& self, int generation)
{
    return self && self->m_watchGeneration == generation;
}

QCoro::Task<> PairingHost::refreshDevices()
{
    // The static coroutine holds its own QPointer and broker, so nothing reads this object
    // unchecked after the wait.
    return refresh(QPointer<PairingHost>(this), m_broker);
}

QCoro::Task<> PairingHost::refresh(QPointer<PairingHost> self, std::shared_ptr<DeviceBroker> broker)
{
    auto list = co_await broker->listDevices();
    if (!self)
        co_return;
    if (!list) {
        self->report(list.error(), QString());
        co_return;
    }
    self->m_devices = std::move(list).value();
    self->m_unreachable = false;
    emit self->changed();
}

QCoro::Task<> PairingHost::startPairing()
{
    stopWatch();
    m_problem.reset();
    m_note.reset();
    m_step = Step::starting();
    emit changed();

    QPointer<PairingHost> self(this);
    std::shared_ptr<DeviceBroker> broker = m_broker;
    auto made = co_await broker->startPairing();
    if (!made) {
        // A failure of a code nobody waits for any more changes nothing.
        if (self && self->m_step.kind == Step::Kind::starting) {
            self->m_step = Step::idle();
            self->report(made.error(), QString());
        }
        co_return;
    }
    HostInvitation invitation = std::move(made).value();
    if (!self || self->m_step.kind != Step::Kind::starting) {
        // Cancelled meanwhile: the new code must not stay open.
        co_await broker->cancelPairing(invitation.id);
        co_return;
    }
    self->m_unreachable = false;
    self->m_invitation = invitation.id;
    self->m_step = Step::showing(invitation);
    // The loop keeps the number raised here. If it holds 4 and a cancel raises the host's to 5,
    // the loop ends.
    const int generation = ++self->m_watchGeneration;
    self->m_watching = true;
    emit self->changed();
    // Not awaited: a QCoro task starts at once and runs on after its handle is dropped, with its
    // arguments copied into its frame.
    watch(self, broker, self->m_pause, invitation.id, generation);
}

QCoro::Task<> PairingHost::cancelInvitation()
{
    stopWatch();
    m_step = Step::idle();
    m_problem.reset();
    m_note.reset();
    // Taking the id out before the wait makes a second call find none and send no further cancel.
    const std::optional<QString> invitation = std::exchange(m_invitation, std::nullopt);
    emit changed();
    if (!invitation)
        co_return;
    // Outlives the host: leaving the page still cancels the code.
    std::shared_ptr<DeviceBroker> broker = m_broker;
    co_await broker->cancelPairing(*invitation);
}

QCoro::Task<> PairingHost::approve()
{
    if (m_step.kind != Step::Kind::comparing)
        co_return;
    const PairingClaim claim = m_step.claim;
    m_problem.reset();
    m_note.reset();
    m_step = Step::confirming(claim);
    emit changed();

    QPointer<PairingHost> self(this);
    std::shared_ptr<DeviceBroker> broker = m_broker;
    auto approved = co_await broker->approvePairing(claim.id, claim.code);
    if (!self)
        co_return;
    // A cancel, a new code or the watch may have replaced the step during the wait. The answer
    // then leaves the step alone, but a successful approval still refreshes the device list.
    const bool stillConfirming = self->m_step == Step::confirming(claim);
    if (approved) {
        if (stillConfirming)
            self->finishPaired(claim.label);
    } else {
        if (!stillConfirming)
            co_return;
        self->m_step = Step::comparing(claim);
        self->report(approved.error(), notPairedText);
    }
    co_await refresh(self, broker);
}

QCoro::Task<> PairingHost::revoke(QString device)
{
    // One removal at a time: a second call is dropped until m_removing is cleared.
    if (m_removing)
        co_return;
    m_problem.reset();
    m_note.reset();
    m_removing = device;
    emit changed();

    QPointer<PairingHost> self(this);
    std::shared_ptr<DeviceBroker> broker = m_broker;
    auto revoked = co_await broker->revokeDevice(device);
    if (!self)
        co_return;
    if (!revoked)
        self->report(revoked.error(), notRemovedText);
    self->m_removing.reset();
    emit self->changed();

    // A failed listing is not reported here, so the old list stays and the result of the removal
    // remains on show.
    auto list = co_await broker->listDevices();
    if (!self || !list)
        co_return;
    self->m_devices = std::move(list).value();
    emit self->changed();
}

QCoro::Task<> PairingHost::watch(QPointer<PairingHost> self, std::shared_ptr<DeviceBroker> broker, Pause pause,
                                 QString invitation, int generation)
{
    int failed = 0;
    for (;;) {
        if (!watchGoesOn(self, generation))
            co_return;
        co_await pause(pollInterval);
        if (!watchGoesOn(self, generation))
            co_return;
        auto status = co_await broker->pairingStatus();
        if (!watchGoesOn(self, generation))
            co_return;
        if (!status) {
            // Failures one to four raise the count from 0 to 4; the fifth finds 4 and ends the
            // code. A status in between sets it back to 0.
            if (failed == failedPollsAllowed) {
                self->endCode(stoppedAnsweringText);
                co_return;
            }
            ++failed;
            continue;
        }
        if (self->apply(status.value(), invitation)) {
            // apply emits changed(), and a handler may delete the host, so self is tested again.
            if (self && self->m_step.kind == Step::Kind::paired)
                co_await refresh(self, broker);
            co_return;
        }
        failed = 0;
    }
}

bool PairingHost::apply(const PairingStatus& status, const QString& invitation)
{
    using State = PairingStatus::State;
    // While an approval is under way, approve settles the outcome by comparing the step, so a
    // status must not replace it.
    if (m_step.kind == Step::Kind::confirming)
        return false;
    // Tested before the id: a status of none without an id would otherwise read as a replaced
    // code.
    if (status.state == State::none) {
        endCode(m_step.kind == Step::Kind::comparing ? stoppedPairingText : noLongerValidText);
        return true;
    }
    if (!status.id || *status.id != invitation) {
        endCode(replacedText);
        return true;
    }
    switch (status.state) {
    case State::none:
    case State::open:
        return false;
    case State::claimed: {
        if (!status.claim)
            return false;
        const PairingClaim& claim = *status.claim;
        // The same claim can come back on every poll, and leaving here avoids a needless
        // changed(). A different claim while comparing brings a new number, which the note
        // explains.
        if (m_step.kind == Step::Kind::comparing && m_step.claim == claim)
            return false;
        if (m_step.kind == Step::Kind::comparing) {
            m_problem.reset();
            m_note = restartedText;
        }
        m_step = Step::comparing(claim);
        emit changed();
        return false;
    }
    case State::approved:
        finishPaired(status.claim ? status.claim->label : someDeviceText);
        return true;
    case State::expired:
        endCode(expiredText);
        return true;
    case State::closed:
        endCode(closedText);
        return true;
    }
    return false;
}

void PairingHost::finishPaired(const QString& label)
{
    stopWatch();
    m_invitation.reset();
    m_step = Step::paired(label);
    emit changed();
}

void PairingHost::endCode(const QString& why)
{
    // With the watch stopped and the id cleared, a later cancelInvitation makes no broker call for
    // this code.
    stopWatch();
    m_problem.reset();
    m_note.reset();
    m_invitation.reset();
    m_step = Step::ended(why);
    emit changed();
}

} // namespace ostrel
