#pragma once
// MessageFolds: which folds of a store's messages the user opened (the steps
// of a reply, a long message between agents, the handoff notes of a new
// session), kept outside the views so that a row that scrolls away and comes
// back finds its folds as it left them. Keyed by message id and the fold's
// name; `open` holds the key messageId + "/" + fold of each open one.
//
// Owned by its OstrelStore (`store.folds`); main thread only, memory only.

#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class MessageFolds : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A store keeps its own folds.")

    Q_PROPERTY(QVariantMap open READ openMap NOTIFY changed)

public:
    explicit MessageFolds(QObject* parent = nullptr);

    static QString key(const QString& messageId, const QString& fold);

    Q_INVOKABLE bool isOpen(const QString& messageId, const QString& fold) const;
    Q_INVOKABLE void setOpen(const QString& messageId, const QString& fold, bool open);

signals:
    void changed();

private:
    QVariantMap openMap() const;

    QSet<QString> m_open;
};

} // namespace ostrel
