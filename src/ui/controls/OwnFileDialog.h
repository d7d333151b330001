#pragma once
// OwnFileDialog: what the app gives Qt's own QML file dialog, the one shown
// where the desktop offers no chooser of its own: the folder it opens in
// (the home folder where its view names none or a folder that is not there;
// Qt would take the program's working folder), and colours that read in the
// dark look as in the light. That dialog draws its folder path on a plain white field and
// the chosen row's text in the palette's highlighted-text colour over a
// lightly tinted row, both made for a light palette; while it is open its
// path field takes the theme's surface and its rows the theme's ink.
//
// Made by a view beside each FileDialog (`dialog`); main thread.

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "window/Themed.h"

namespace ostrel {

class OwnFileDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A QtQuick.Dialogs FileDialog.
    Q_PROPERTY(QObject* dialog READ dialog WRITE setDialog NOTIFY dialogChanged)
    Q_PROPERTY(ostrel::Themed* theme READ theme WRITE setTheme NOTIFY themeChanged)

public:
    explicit OwnFileDialog(QObject* parent = nullptr);

    QObject* dialog() const { return m_dialog; }
    void setDialog(QObject* dialog);
    Themed* theme() const { return m_theme; }
    void setTheme(Themed* theme);
    // `wanted` when it is a folder on this computer, else the home folder.
    Q_INVOKABLE static QUrl startFolder(const QUrl& wanted);

    // The open implementation of `dialog` among the children of its window;
    // none while it is closed or when the desktop's own dialog shows.
    QObject* shownImplementation() const;

signals:
    void dialogChanged();
    void themeChanged();

private slots:
    void restyle();

private:
    QPointer<QObject> m_dialog;
    QPointer<Themed> m_theme;
    QMetaObject::Connection m_dialogShown;
    QMetaObject::Connection m_themeChanged;
};

} // namespace ostrel
