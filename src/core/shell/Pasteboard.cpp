/*
 * Puts text on the system clipboard, reads what is there, and keeps a running count of clipboard
 * changes that a caller can compare with a later one.
 */
#include "Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ostrel {

namespace {

int& counted()
{
    // Runs once, at the first call, and changes before that are not counted; so both copies call
    // counted() before they set anything.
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

void Pasteboard::copy(const QString& text)
{
    counted();
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

int Pasteboard::copyConcealed(const QString& text)
{
    counted();
    // The clipboard takes ownership of this object, so nothing here deletes it.
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(concealedType), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return changeCount();
}

const QMimeData* Pasteboard::contents()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

int Pasteboard::changeCount()
{
    return counted();
}

} // namespace ostrel
