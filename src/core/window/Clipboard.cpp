#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ostrel {

namespace {

int& counted()
{
    // Process-wide because Qt's clipboard is: this counts that one object's changes.
    static int count = [] {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, QGuiApplication::clipboard(),
                         [](QClipboard::Mode mode) {
                             if (mode == QClipboard::Clipboard)
                                 ++counted();
                         });
        return 0;
    }();
    return count;
}

} // namespace

void Clipboard::copy(const QString& text)
{
    counted();
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

int Clipboard::copyConcealed(const QString& text)
{
    counted();
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(concealedType), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return changeCount();
}

void Clipboard::clear()
{
    counted();
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

const QMimeData* Clipboard::contents()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

int Clipboard::changeCount()
{
    return counted();
}

} // namespace ostrel
