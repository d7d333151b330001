#pragma once
// What the prompt view tests are made of: a real store over a fake server
// whose chat with agent "a1" holds filler replies and, at `at`, one reply
// ("mp") carrying the prompt parts given as JSON. The server answers a
// prompt by sending it back answered (or dismissed) with the answers it got,
// and logs every answer it received. Everything made lives until the test
// program ends.

#include <memory>
#include <vector>

#include <QObject>
#include <QVariantList>

#include "store/OstrelStore.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"

class PromptFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // `parts` are prompt JSON objects (without "type" and "at"); the store's
    // thread for "a1" holds `count` replies, the prompt's at index `at`.
    Q_INVOKABLE ostrel::OstrelStore* store(const QVariantList& parts, int count = 1, int at = 0);
    // The bodies of the answers the last store's server received, as JSON text.
    Q_INVOKABLE QStringList answerBodies() const;
    // Whether any preferences file of the last store holds `text`.
    Q_INVOKABLE bool preferencesHold(const QString& text) const;

private:
    std::vector<std::unique_ptr<ostrel::test::FakeServer>> m_servers;
    std::vector<std::unique_ptr<ostrel::test::StoreRig>> m_rigs;
};
