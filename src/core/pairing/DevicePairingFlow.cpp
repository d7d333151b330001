/*
 * Takes a device from the text of a pairing code to a saved pairing, through the steps Reading,
 * Naming, Claiming, Comparing and Finishing to Done or Failed. The user's calls start the
 * coroutines runClaim and finish, which go on after each answer or pause. They share m_run: claim,
 * leave and retryFinishing raise it, and a coroutine checks the number it started with after each
 * wait. m_leaving holds the claim to cancel when the user leaves, and m_unfinished the client and
 * key for another try at finishing.
 */
#include "pairing/DevicePairingFlow.h"

#include <cmath>

#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "api/PairingError.h"
#include "platform/DeviceKeyStore.h"
#include "store/OstrelStore.h"

namespace ostrel {

namespace {

// The client and the claim id live in this coroutine's own frame, so the request does not depend
// on the flow that started it.
QCoro::Task<> sendCancel(PairingClient client, QString claimID)
{
    co_await client.cancel(std::move(claimID)); // the answer changes nothing
}

QUrl addressOf(const QString& origin)
{
    return QUrl(origin);
}

} // namespace

DevicePairingFlow::DevicePairingFlow(Services services, QString label, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_label(std::move(label))
{
}

DevicePairingFlow::~DevicePairingFlow()
{
    leave();
}

QCoro::Task<> DevicePairingFlow::timerPause(std::chrono::milliseconds duration)
{
    // The timer is part of the coroutine's frame and so lasts through the wait.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await qCoro(timer).waitForTimeout();
}

void DevicePairingFlow::setStep(Step step)
{
    m_step = step;
    emit stepChanged(); // the payload may change with an equal step
}

void DevicePairingFlow::setProblem(const QString& problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

void DevicePairingFlow::setLabel(const QString& label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

void DevicePairingFlow::read(const QString& text)
{
    read(text, m_services.now());
}

void DevicePairingFlow::read(const QString& text, double now)
{
    if (m_step != Step::Reading)
        return;
    auto invitation = PairingInvitation::parse(text);
    if (!invitation) {
        setProblem(invitation.error().message);
        return;
    }
    // The grace counts in the code's favour, so a device clock slightly ahead does not reject a
    // code that is still good.
    if (invitation->expiresAt + expiryGrace < now) {
        setProblem(PairingError::codeEnded().message);
        return;
    }
    setProblem(QString());
    m_invitation = *invitation;
    setStep(Step::Naming);
}

void DevicePairingFlow::claim()
{
    if (m_step != Step::Naming || !m_invitation)
        return;
    // Trimmed before it is cut to longestLabel, so leading spaces do not use up the allowed
    // length.
    const QString name = m_label.trimmed();
    if (name.isEmpty()) {
        setProblem(QStringLiteral("Name this device first."));
        return;
    }
    setProblem(QString());
    setStep(Step::Claiming);
    // Raised before runClaim starts, because runClaim takes the current number as its own.
    ++m_run;
    runClaim(*m_invitation, name.left(longestLabel));
}

void DevicePairingFlow::leave()
{
    // The new number stops a waiting coroutine at its next check. The step stays as it is;
    // startOver is what returns to Reading.
    ++m_run;
    m_unfinished.reset();
    if (m_leaving) {
        cancelClaim(*m_leaving);
        m_leaving.reset();
    }
}

void DevicePairingFlow::startOver()
{
    leave();
    setProblem(QString());
    m_invitation.reset();
    setStep(Step::Reading);
}

void DevicePairingFlow::retryFinishing()
{
    if (!m_unfinished)
        return;
    const Unfinished unfinished = *m_unfinished;
    ++m_run;
    finish(unfinished.client, unfinished.key);
}

void DevicePairingFlow::cancelClaim(Held held)
{
    sendCancel(std::move(held.client), std::move(held.claimID));
}

QCoro::Task<> DevicePairingFlow::runClaim(PairingInvitation invitation, QString name)
{
    // The flow can be deleted during any wait, and this pointer then reads null. It is tested
    // before stopped(), which needs a live object.
    QPointer<DevicePairingFlow> self(this);
    const quint64 run = m_run;
    const Services services = m_services;
    const PairingClient client(invitation.origin, invitation.instanceID, services.send, services.now);

    // No key is made and no claim is sent until allow has answered without an error.
    const std::optional<OstrelError> refused = co_await services.allow(invitation.url);
    if (!self || self->stopped(run))
        co_return;
    if (refused) {
        fail(*refused, invitation.url);
        co_return;
    }

    // A new key for every claim.
    const std::optional<DeviceKey> key = DeviceKey::create();
    if (!key) {
        fail(PairingError::keyNotKept(), invitation.url);
        co_return;
    }
    auto claimed = co_await client.claim(invitation, *key, name, platform());
    if (!self || self->stopped(run)) {
        // The server accepted the claim after the user had left. m_leaving did not hold it yet, so
        // leave() could not cancel it.
        if (claimed)
            cancelClaim({client, claimed->id});
        co_return;
    }
    if (!claimed) {
        fail(claimed.error(), invitation.url);
        co_return;
    }

    // The claim, its code and its end are in place before the step changes, so whoever handles
    // stepChanged can read them or call leave().
    m_leaving = Held{client, claimed->id};
    m_code = claimed->code;
    m_until = claimed->expiresAt;
    setStep(Step::Comparing);

    auto approval = co_await awaitApproval(run, client, claimed->id, claimed->expiresAt);
    if (!self || self->stopped(run))
        co_return;
    if (!approval) {
        // The claim may still be open on the server. It is cancelled before fail(), which drops
        // m_leaving.
        if (m_leaving) {
            cancelClaim(*m_leaving);
            m_leaving.reset();
        }
        fail(approval.error(), invitation.url);
        co_return;
    }
    // A decided claim needs no cancelling. For Approval::ended nothing more happens here, as
    // awaitApproval has already set the failure.
    m_leaving.reset();
    if (*approval == Approval::approved)
        finish(client, *key);
}

QCoro::Task<Result<DevicePairingFlow::Approval, OstrelError>>
DevicePairingFlow::awaitApproval(quint64 run, PairingClient client, QString claimID, double until)
{
    QPointer<DevicePairingFlow> self(this);
    const Services services = m_services;
    const double left = until - services.now();
    // With 120.7 left this gives 120 + 15 = 135 attempts; an end that is past or not finite gives
    // 15. The cap also keeps the cast to int in range.
    int attempts = (std::isfinite(left) && left > 0 ? int(std::min(left, 86400.0)) : 0) + 15;

    for (;;) {
        co_await services.pause(pollInterval);
        if (!self || self->stopped(run))
            co_return Approval::stopped;
        auto state = co_await client.status(claimID);
        if (!self || self->stopped(run))
            co_return Approval::stopped;
        if (state) {
            switch (*state) {
            case PairingClient::ClaimState::approved:
                co_return Approval::approved;
            case PairingClient::ClaimState::expired:
                m_leaving.reset();
                failWith(QStringLiteral("Nobody approved this device in time. Make a new code on the computer and try again."));
                co_return Approval::ended;
            case PairingClient::ClaimState::cancelled:
                m_leaving.reset();
                failWith(QStringLiteral("Pairing was canceled on the computer. Nothing changed on this device."));
                co_return Approval::ended;
            case PairingClient::ClaimState::waiting:
                break;
            }
        } else if (state.error().code == QStringLiteral("unknown-claim")) {
            // Here approved means only that signing in is worth trying; finish() reports
            // "not-paired" if the device was not accepted.
            co_return Approval::approved;
        } else if (!PairingError::isPassing(state.error())) {
            co_return state.error();
        }
        // Still waiting; once the claim should have ended, the sign-in decides.
        if (attempts <= 1)
            co_return Approval::approved;
        // A status call that failed in passing uses up an attempt too, so the loop ends even if
        // the connection never returns.
        --attempts;
    }
}

QCoro::Task<> DevicePairingFlow::finish(PairingClient client, DeviceKey key)
{
    QPointer<DevicePairingFlow> self(this);
    const quint64 run = m_run;
    const Services services = m_services;
    const QUrl address = addressOf(client.origin());
    // Set before the first sign-in, so retryFinishing can go on with the same key after passing
    // failures.
    m_unfinished = Unfinished{client, key};
    setStep(Step::Finishing);

    for (int attempts = finishAttempts;; --attempts) {
        std::optional<OstrelError> failure;
        auto signedIn = co_await client.signIn(key);
        if (!self || self->stopped(run))
            co_return;
        if (!signedIn) {
            failure = signedIn.error();
        } else {
            const QString keyID = key.thumbprint();
            // The key is saved before the pairing is handed on, so paired is not given the id of a
            // key that failed to save. If paired fails, the key is deleted again.
            const auto notSaved = co_await services.keys->saveKey(keyID, key.storedBytes());
            if (!self || self->stopped(run))
                co_return;
            if (notSaved) {
                failure = *notSaved == KeySaveFailure::refused ? PairingError::keysRefused() : PairingError::keyNotKept();
            } else {
                // The sign-in's token is not kept: the environment's own
                // session signs in again.
                const DevicePairing pairing{client.instanceID(), keyID, signedIn->deviceID, client.origin()};
                failure = services.paired(pairing);
                if (failure)
                    services.keys->deleteKey(keyID);
            }
        }
        if (!failure) {
            m_unfinished.reset();
            setStep(Step::Done);
            co_return;
        }

        if (PairingError::isPassing(*failure)) {
            if (attempts > 1) {
                co_await services.pause(finishInterval);
                if (!self || self->stopped(run))
                    co_return;
                continue;
            }
            fail(*failure, address); // the approved key is kept for another try
            co_return;
        }
        // A lasting failure drops the key, so retryFinishing does nothing afterwards and a new
        // claim is needed.
        m_unfinished.reset();
        if (failure->code == QStringLiteral("not-paired"))
            failWith(QStringLiteral("This device was not paired. Make a new code on the computer and try again."));
        else
            fail(*failure, address);
        co_return;
    }
}

void DevicePairingFlow::fail(const OstrelError& error, const QUrl& address)
{
    failWith(describeConnectionError(error, address));
}

void DevicePairingFlow::failWith(const QString& sentence)
{
    // Forgets the claim without cancelling it; a caller that wants it cancelled must do that
    // first.
    m_leaving.reset();
    m_failure = sentence;
    setStep(Step::Failed);
}

} // namespace ostrel
