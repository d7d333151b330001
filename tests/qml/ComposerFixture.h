#pragma once
// What the message box tests are made of: a real store on a fake server over
// 127.0.0.1 whose agents the test describes, the requests that server got,
// failures and events to script, files to attach, the clipboard, and an
// input method's composition sent to the focused field. Everything made
// lives until the test program ends.

#include <memory>
#include <vector>

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include "store/OstrelStore.h"
#include "support/FakeServer.h"
#include "support/StoreKit.h"

class QQuickItem;

class ComposerFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ComposerFixture() override;

    // A started store on a new server whose agents are `agents`: maps of
    // {id, name, kind ("codex"), busy (false), used, window}. The server
    // answers chats, messages, stops, new sessions and clears.
    Q_INVOKABLE ostrel::OstrelStore* connect(const QVariantList& agents);
    // The bodies of the requests the store's server got, as JSON texts.
    Q_INVOKABLE QStringList bodies(ostrel::OstrelStore* store, const QString& method, const QString& path) const;
    Q_INVOKABLE int requestCount(ostrel::OstrelStore* store) const;
    // The next answer to the request is this failure.
    Q_INVOKABLE void failNext(ostrel::OstrelStore* store, const QString& method, const QString& path, int status,
                              const QString& sentence);
    // Uploads never finish from now on (false) or finish at once (true).
    Q_INVOKABLE void finishUploads(ostrel::OstrelStore* store, bool finish);
    // The agent as the server now reports it, sent as an event.
    Q_INVOKABLE void updateAgent(ostrel::OstrelStore* store, const QVariantMap& agent);
    Q_INVOKABLE void pushEvent(ostrel::OstrelStore* store, const QString& name, const QVariantMap& data);
    // Cuts the store's event stream: the store goes offline.
    Q_INVOKABLE void cutStream(ostrel::OstrelStore* store);

    // Composer contents.
    Q_INVOKABLE void attach(ostrel::OstrelStore* store, const QString& agentId, const QString& name, bool picture);
    Q_INVOKABLE void quote(ostrel::OstrelStore* store, const QString& agentId, const QString& role,
                           const QString& text, bool excerpt, const QString& fromAgentId);
    Q_INVOKABLE void addUnsent(ostrel::OstrelStore* store, const QString& agentId, const QString& text,
                               const QString& error, int files, bool quoted);

    // The clipboard: plain text, a PNG picture (with a text beside it when
    // given), or files by path.
    Q_INVOKABLE void clipText(const QString& text);
    Q_INVOKABLE void clipPicture(const QString& text);
    Q_INVOKABLE void clipFiles(const QStringList& paths);
    // A file in a temporary folder; its path.
    Q_INVOKABLE QString makeFile(const QString& name, int bytes);
    Q_INVOKABLE QString makePicture(const QString& name, const QString& format);

    // An input method's composition in the focused item: `preedit` open,
    // then committed as `commit` (which closes it).
    Q_INVOKABLE void compose(QQuickItem* item, const QString& preedit);
    Q_INVOKABLE void commit(QQuickItem* item, const QString& text);

    Q_INVOKABLE QString screenshotPath(const QString& name) const;

private:
    struct Served {
        std::unique_ptr<ostrel::test::FakeServer> server;
        std::unique_ptr<ostrel::test::StoreRig> rig;
    };
    ostrel::test::FakeServer* serverOf(ostrel::OstrelStore* store) const;

    std::vector<Served> m_served;
    std::unique_ptr<QTemporaryDir> m_files;
};
