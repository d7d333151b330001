#pragma once
// The owner's confirmation through polkit: CheckAuthorization on the system
// bus for the action com.tryostrel.ostrel.owner, whose policy asks the user
// to authenticate as themselves every time (auth_self, never kept). The
// subject is the calling app's process, which sits in the user's graphical
// session, where the authentication agent shows its prompt.
//
// polkit refuses details from unprivileged callers, so the summary cannot
// reach the prompt: it shows the action's own message.
//
// Owned by main; main thread only.

#include <QObject>
#include <QString>

#include "broker/OwnerCheck.h"

namespace ostrel {

class PolkitOwnerCheck : public QObject, public OwnerCheck {
    Q_OBJECT
public:
    static constexpr char actionId[] = "com.tryostrel.ostrel.owner";

    explicit PolkitOwnerCheck(QObject* parent = nullptr);

    void confirm(const QString& summary, const Caller& caller, Done done) override;
};

} // namespace ostrel
