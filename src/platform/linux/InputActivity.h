#pragma once
// How long ago the user last gave the app input, read from an event filter
// on the whole application, and whether the app is the active one. Input
// anywhere else on the desktop is not seen. Made by main after the
// application object; main thread only.

#include <QElapsedTimer>
#include <QObject>

#include "platform/UserActivity.h"

namespace ostrel {

class InputActivity : public QObject, public UserActivity {
    Q_OBJECT

public:
    explicit InputActivity(QObject* parent = nullptr);

    bool appIsActive() const override;
    double secondsSinceLastInput() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer m_sinceInput;
};

} // namespace ostrel
