#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ostrel {

namespace {

// Counts the changes of Qt's one clipboard: its child, made on first use, so it
// lives exactly as long as the clipboard it counts.
class ClipboardChangeCount : public QObject {
public:
    explicit ClipboardChangeCount(QClipboard* clipboard)
        : QObject(clipboard)
    {
        setObjectName(name());
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++count;
        });
    }
    static QString name() { return QStringLiteral("ostrelClipboardChangeCount"); }

    int count = 0;
};

int countedClipboardChanges()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only this file makes children of that name.
    auto* found = static_cast<ClipboardChangeCount*>(
        clipboard->findChild<QObject*>(ClipboardChangeCount::name(), Qt::FindDirectChildrenOnly));
    return (found ? found : new ClipboardChangeCount(clipboard))->count;
}

} // namespace

void Clipboard::copy(const QString& text)
{
    countedClipboardChanges();
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

int Clipboard::copyConcealed(const QString& text)
{
    countedClipboardChanges();
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(concealedType), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return changeCount();
}

void Clipboard::clear()
{
    countedClipboardChanges();
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

const QMimeData* Clipboard::contents()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

int Clipboard::changeCount()
{
    return countedClipboardChanges();
}

} // namespace ostrel
