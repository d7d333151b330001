#pragma once
// WorkspaceRules: what the Workspace pane asks while it lays out: whether
// the page is shown at all, the panel's widths and
// the pane's texts. The QML singleton `WorkspaceRules`.
//
// Stateless; made by the QML engine.

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class WorkspaceRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fixtureText READ fixtureText CONSTANT)
    Q_PROPERTY(QString failureTitle READ failureTitle CONSTANT)
    Q_PROPERTY(QString tryAgainText READ tryAgainText CONSTANT)
    Q_PROPERTY(QString closePanelText READ closePanelText CONSTANT)
    Q_PROPERTY(bool fixtureLaunch READ fixtureLaunch CONSTANT)
    Q_PROPERTY(double widePanelWidth READ widePanelWidth CONSTANT)

public:
    using QObject::QObject;

    static QString fixtureText() { return QStringLiteral("The Workspace is left out of test launches."); }
    static QString failureTitle() { return QStringLiteral("The Workspace page did not load"); }
    static QString tryAgainText() { return QStringLiteral("Try again"); }
    static QString closePanelText() { return QStringLiteral("Close panel"); }
    // The panel's title, by WindowLayout.Panel (history 1, logs 2).
    Q_INVOKABLE static QString panelTitle(int panel);

    static bool fixtureLaunch();
    // The address of the store's Workspace (a WorkspaceInfo), or an empty one
    // when there is none or its text does not read as an address.
    Q_INVOKABLE static QUrl pageUrl(const QVariant& workspace);
    // Whether this launch may load `url` in the web view: any address in the
    // owner's launch, only what the launch guard lets through otherwise.
    Q_INVOKABLE static bool pageAllowed(const QUrl& url);

    static double widePanelWidth() { return 360; }
    // The panel over the page in the narrow layout.
    Q_INVOKABLE static double narrowPanelWidth(double windowWidth, double paneWidth);
    // The diff sheet in a window of `window`: ideally 760 by 640, never below
    // 640 by 480, and short of the window's edges where it can be.
    Q_INVOKABLE static QSizeF diffSheetSize(const QSizeF& window);
};

} // namespace ostrel
