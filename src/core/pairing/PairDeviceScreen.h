#pragma once
// What the pairing sheet shows: the texts, the enabled states and
// the countdown of each step of its pairing flow, and the actions its
// controls call. The sheet itself only lays these out.
//
// Made by the sheet (QML) with the views' services and the shared
// environments; main thread. It makes
// its flow on start() unless one was given, and leaves it when the sheet
// closes. The environments must outlive it.

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "pairing/DevicePairingFlow.h"

namespace ostrel {

class Environments;
class ViewServices;

class PairDeviceScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("settings/ViewServices.h")
    Q_PROPERTY(ostrel::ViewServices* services READ services WRITE setServices REQUIRED)
    Q_PROPERTY(ostrel::Environments* environments READ environments WRITE setEnvironments NOTIFY environmentsChanged)
    Q_PROPERTY(ostrel::DevicePairingFlow* flow READ flow WRITE setFlow NOTIFY flowChanged)
    Q_PROPERTY(QString pasted READ pasted WRITE setPasted NOTIFY pastedChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString closeTitle READ closeTitle NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString numberCaption READ numberCaption CONSTANT)
    Q_PROPERTY(QString numberText READ numberText NOTIFY changed)
    Q_PROPERTY(QString numberSpoken READ numberSpoken NOTIFY changed)
    Q_PROPERTY(QString countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QString failedButtonTitle READ failedButtonTitle NOTIFY changed)
    Q_PROPERTY(QString doneText READ doneText NOTIFY changed)

public:
    using Clock = std::function<double()>;

    explicit PairDeviceScreen(QObject* parent = nullptr);
    ~PairDeviceScreen() override;

    ViewServices* services() const { return m_services; }
    void setServices(ViewServices* services) { m_services = services; }
    Environments* environments() const { return m_environments; }
    void setEnvironments(Environments* environments);
    DevicePairingFlow* flow() const { return m_flow; }
    // A flow given before start() is driven instead of a new one; set once.
    void setFlow(DevicePairingFlow* flow);
    QString pasted() const { return m_pasted; }
    void setPasted(const QString& pasted);
    void setClock(Clock now);

    QString title() const { return QStringLiteral("Pair with a Computer"); }
    QString closeTitle() const;
    QString footer() const;
    bool canContinue() const;
    QString serverName() const;
    QString progressText() const;
    QString numberCaption() const;
    QString numberText() const;
    QString numberSpoken() const;
    QString countdown() const { return m_countdown; }
    QString failedButtonTitle() const;
    QString doneText() const;

    // "Expires in 4:05", or "Expired" once nothing is left.
    static QString countdownText(double secondsLeft);
    // "123 456" and "1 2 3 4 5 6".
    static QString groupedNumber(const QString& code);
    static QString spokenNumber(const QString& code);
    // This computer's name as the user knows it, as the services know it.
    QString thisComputerName() const;

    // Makes the flow unless there is one.
    Q_INVOKABLE void start();
    // Return in the code field, or "Continue" (read the code).
    Q_INVOKABLE void submitCode();
    // Return in the name field, or "Continue" (claim).
    Q_INVOKABLE void submitName();
    Q_INVOKABLE void retryFinishing();
    // "Enter a new code": an empty field, no problem, a new code.
    Q_INVOKABLE void enterNewCode();
    // The sheet goes away, however it was closed.
    Q_INVOKABLE void close();

signals:
    void environmentsChanged();
    void flowChanged();
    void pastedChanged();
    void changed();
    void countdownChanged();

private:
    void follow();
    void tick();

    ViewServices* m_services = nullptr;
    QPointer<Environments> m_environments;
    QPointer<DevicePairingFlow> m_flow;
    QString m_pasted;
    QString m_countdown;
    QTimer m_ticker;
    Clock m_now;
};

} // namespace ostrel
